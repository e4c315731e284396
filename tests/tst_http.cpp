/*
 * Runs HTTP requests against an in-process fake network and checks what was sent, which outcome
 * was signalled and what is left on disk. A test sets net->handler, which builds the reply, and
 * hands an HttpRequest to run(), which spins the event loop until the request finishes and folds
 * the outcome into a pair. The fake goes into the Http singleton once; init() then resets the
 * recorded requests, the handler and the stall timeout, so tests may change these without undoing
 * it. The file size limit and the manager are not covered by init(), so the tests that change them
 * put them back before their checks.
 */
#include "platform/Http.h"
#include "platform/HttpRequest.h"
#include "platform/StreamingFileWriter.h"
#include "support/FakeNetwork.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <csignal>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace {
// The fixed seed makes the content repeatable: two calls with the same size return the same bytes,
// so a failing run can be reproduced. A size of 0 gives an empty array.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

// TCP_NODELAY of this process's socket whose peer is 127.0.0.1:`port` (-1 when there is none).
int noDelayOfSocketTo(quint16 port)
{
    // Stays -1 until a matching socket has been read, which also ends the loop below; a
    // TCP_NODELAY value of 0 counts as found.
    int found = -1;
    DIR *dir = opendir("/proc/self/fd");
    while (dir && found < 0) {
        const dirent *entry = readdir(dir);
        if (!entry)
            break;
        // The entries "." and ".." become 0 here, which does no harm: descriptor 0 is then merely
        // queried like the others and passed over unless it is a matching socket.
        const int fd = atoi(entry->d_name);
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // Descriptors that are not connected sockets fail in getpeername and are passed over. With
        // both ends of a loopback connection in this process, only the client end has the server's
        // port as its peer, so the accepted socket is not mistaken for it.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0 ||
            peer.sin_family != AF_INET || ntohs(peer.sin_port) != port)
            continue;
        int value = 0;
        // getpeername has overwritten the length with the size of the address, so it must be set
        // again to the size of the int.
        length = sizeof value;
        if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0)
            found = value;
    }
    if (dir)
        closedir(dir);
    return found;
}
} // namespace

class TestHttp : public QObject
{
    Q_OBJECT

    FakeNetwork *net = nullptr;

    // Runs `r` to its end; returns {ok, body or error}.
    static QPair<bool, QString> run(HttpRequest *r)
    {
        // The spies are attached before start() so that no outcome is lost. wait() counts only
        // signals that arrive while it runs, so finished has to come from the event loop, not from
        // within start() itself.
        QSignalSpy ok(r, &HttpRequest::succeeded);
        QSignalSpy bad(r, &HttpRequest::failed);
        QSignalSpy done(r, &HttpRequest::finished);
        r->start();
        if (!done.wait(5000))
            return {false, QStringLiteral("<no finish>")};
        // A request must report success or failure, not both and not neither; the sum catches
        // either breach before a result is read from the spies.
        if (ok.size() + bad.size() != 1)
            return {false, QStringLiteral("<not exactly one outcome>")};
        if (ok.size())
            return {true, QString::fromUtf8(ok.at(0).at(0).toByteArray())};
        return {false, bad.at(0).at(0).toString()};
    }

private slots:
    void initTestCase()
    {
        // The fake is a child of the test object and stays installed from here on. Only
        // realConnection_sendsWithoutNagleDelay takes it out for a moment.
        TestEnv::isolate();
        net = new FakeNetwork(this);
        Http::getInstance().setManager(net);
    }
    void init()
    {
        // An emptied list lets a test take requests.at(0) as its own first request. The 60 second
        // stall limit lies far above the 5 seconds run() waits, so a stall is reported only where
        // a test sets a shorter limit.
        net->requests.clear();
        net->handler = {};
        Http::getInstance().setStallTimeoutMs(60000);
    }

    void get_sendsEncodedQueryAndReturnsBody()
    {
        net->handler = [](const FakeRequest &) { return FakeResponse::ok("https://customer.example"); };
        const auto [ok, body] = run(HttpRequest::get(QStringLiteral("https://boot.example/get_server.php"),
                                                     {{QStringLiteral("customer"), QStringLiteral("a+b")},
                                                      {QStringLiteral("pw"), QStringLiteral("s p")}}));
        QVERIFY(ok);
        QCOMPARE(body, QStringLiteral("https://customer.example"));
        QCOMPARE(net->requests.size(), 1);
        // A bare plus in a query is commonly read as a space, so "a+b" has to travel as a%2Bb,
        // while the space itself becomes %20.
        QCOMPARE(net->requests.at(0).url().query(QUrl::FullyEncoded),
                 QStringLiteral("customer=a%2Bb&pw=s%20p"));
    }

    void failure_textLosesTheQuery()
    {
        // The simulated error quotes the full URL with its query, so the password reaches the
        // failure signal unless the request strips it. The address without the query must survive.
        net->handler = [](const FakeRequest &r) {
            return FakeResponse::fail(QNetworkReply::HostNotFoundError,
                                      QStringLiteral("Host %1 not found").arg(r.url().toString()));
        };
        const auto [ok, error] = run(HttpRequest::get(QStringLiteral("https://boot.example/get_server.php"),
                                                      {{QStringLiteral("pw"), QStringLiteral("topsecret")}}));
        QVERIFY(!ok);
        QVERIFY2(!error.contains(QStringLiteral("topsecret")) && !error.contains(u'?'), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("https://boot.example/get_server.php")));
    }

    void statusAbove400_fails()
    {
        // The body arrives whole and the reply is built by ok(), so the status 404 alone has to
        // turn it into a failure.
        net->handler = [](const FakeRequest &) { return FakeResponse::ok("<html>gone</html>", 404); };
        const auto [ok, error] = run(HttpRequest::get(QStringLiteral("https://h.example/x?pw=secret")));
        QVERIFY(!ok);
        QVERIFY2(!error.contains(QStringLiteral("secret")), qPrintable(error));
    }

    void bodyCutShort_fails()
    {
        net->handler = [](const FakeRequest &) {
            FakeResponse r = FakeResponse::ok("<reply>");
            // "<reply>" has 7 bytes but 100 are announced, so the request has to compare the two
            // to notice the loss.
            r.contentLength = 100;
            return r;
        };
        const auto [ok, error] = run(HttpRequest::get(QStringLiteral("https://h.example/x")));
        QVERIFY(!ok);
        QVERIFY2(error.contains(QStringLiteral("cut short")), qPrintable(error));
    }

    void stalledRequest_failsWithStallError()
    {
        // 50 ms is far below the 5 seconds of run(), so the stall error arrives before run() gives
        // up with its own "<no finish>".
        Http::getInstance().setStallTimeoutMs(50);
        net->handler = [](const FakeRequest &) { return FakeResponse::stall(); };
        const auto [ok, error] = run(HttpRequest::get(QStringLiteral("https://h.example/x")));
        QVERIFY(!ok);
        QVERIFY2(error.startsWith(QStringLiteral("stalled")), qPrintable(error));
    }

    void postForm_sendsEncodedBody()
    {
        net->handler = [](const FakeRequest &) { return FakeResponse::ok("<r/>"); };
        QVERIFY(run(HttpRequest::postForm(QStringLiteral("https://h.example/get_lead.php"),
                                          {{QStringLiteral("xml"), QStringLiteral("<a>&+</a>")}}))
                    .first);
        QCOMPARE(net->requests.at(0).operation, QNetworkAccessManager::PostOperation);
        // Unescaped, the ampersand would start a new form field and the plus would be decoded as a
        // space; %26 and %2B keep the XML in one value.
        QCOMPARE(net->requests.at(0).body, QByteArray("xml=%3Ca%3E%26%2B%3C%2Fa%3E"));
        QCOMPARE(net->requests.at(0).request.header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                 QByteArray("application/x-www-form-urlencoded"));
    }

    void multipart_sendsVariablesAndFiledataWithProgress()
    {
        const QString path = TestEnv::home() + QStringLiteral("/upload.bin");
        // The content holds a line break followed by two dashes, the way a multipart delimiter
        // starts. It must come back unaltered, which fails if the chosen boundary or the framing
        // collides with it.
        TestEnv::writeFile(path, QByteArray("file-bytes\r\n--not-a-boundary"));
        net->handler = [](const FakeRequest &) { return FakeResponse::ok("<ok/>"); };
        HttpRequest *r = HttpRequest::postMultipart(QStringLiteral("https://h.example/img.php"),
                                                    {{QStringLiteral("lead_id"), QStringLiteral("17")},
                                                     {QStringLiteral("user"), QStringLiteral("J\u00FCrgen")}},
                                                    {path, QStringLiteral("photo.jpg")});
        // This spy has to exist before run() starts the request, or early progress signals would
        // be missed.
        QSignalSpy progress(r, &HttpRequest::progress);
        QVERIFY(run(r).first);
        QVERIFY(!progress.isEmpty());
        // Both arguments of the last progress signal must be equal: the upload ends at its full
        // total, not short of it.
        QCOMPARE(progress.last().at(0).toLongLong(), progress.last().at(1).toLongLong());
        const auto parts = FakeNetwork::parseMultipart(net->requests.at(0));
        QCOMPARE(parts.value(QStringLiteral("lead_id")).data, QByteArray("17"));
        QCOMPARE(QString::fromUtf8(parts.value(QStringLiteral("user")).data), QStringLiteral("J\u00FCrgen"));
        QCOMPARE(parts.value(QStringLiteral("Filedata")).fileName, QStringLiteral("photo.jpg"));
        QCOMPARE(parts.value(QStringLiteral("Filedata")).data, QByteArray("file-bytes\r\n--not-a-boundary"));
    }

    void multipart_missingFileFails()
    {
        // The failure still arrives through the signals run() waits for, yet nothing may reach the
        // network: the empty request list shows that the file is checked before sending.
        const auto [ok, error] =
            run(HttpRequest::postMultipart(QStringLiteral("https://h.example/img.php"), {},
                                           {QStringLiteral("/nonexistent/x"), QStringLiteral("x")}));
        QVERIFY(!ok);
        QCOMPARE(error, QStringLiteral("file not found"));
        QVERIFY(net->requests.isEmpty());
    }

    void download_replacesFileOnlyWhenComplete()
    {
        const QString target = TestEnv::home() + QStringLiteral("/content/doc.pdf");
        // An existing file is needed to show that a broken download, 7 of 1000 announced bytes,
        // leaves the previous content in place.
        TestEnv::writeFile(target, "old");
        net->handler = [](const FakeRequest &) {
            FakeResponse r = FakeResponse::ok("partial");
            r.contentLength = 1000;
            return r;
        };
        QVERIFY(!run(HttpRequest::download(QStringLiteral("https://h.example/doc.pdf"), target)).first);
        QCOMPARE(TestEnv::readFile(target), QStringLiteral("old"));

        net->handler = [](const FakeRequest &) { return FakeResponse::ok("new content"); };
        QVERIFY(run(HttpRequest::download(QStringLiteral("https://h.example/doc.pdf"), target)).first);
        QCOMPARE(TestEnv::readFile(target), QStringLiteral("new content"));
        // A single entry shows that the download has not left a second file beside the target.
        QCOMPARE(QDir(TestEnv::home() + QStringLiteral("/content")).entryList(QDir::Files).size(), 1);
    }

    // Qt Test calls this first and then runs the test of the same name once per row, with init()
    // before each row.
    void downloadPart_digestIsOfTheBytesWritten_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty body") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("one megabyte") << 1000 * 1000;
        // More than the writer may hold back at once: the reply is read in turns as it catches up.
        QTest::newRow("beyond the writer's backlog") << int(3 * StreamingFileWriter::BACKLOG_LIMIT + 17);
    }
    void downloadPart_digestIsOfTheBytesWritten()
    {
        QFETCH(int, size);
        const QByteArray body = randomBytes(size);
        net->handler = [body](const FakeRequest &) { return FakeResponse::ok(body); };
        const QString part = TestEnv::home() + QStringLiteral("/parts/.~download-1.tmp-part");
        HttpRequest *r = HttpRequest::downloadPart(QStringLiteral("https://h.example/big.bin"), part);
        QSignalSpy received(r, &HttpRequest::bodyReceived);
        QString digest;
        // Starts at -1 so that a success handler that never ran is told apart from the empty body,
        // whose size is 0.
        qint64 written = -1;
        // Digest and size are read while succeeded is being delivered, when the request certainly
        // exists; after run() the test doesn't touch r again.
        connect(r, &HttpRequest::succeeded, this, [&] {
            digest = r->bodyDigest();
            written = r->bodySize();
        });
        const auto [ok, error] = run(r);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(received.size(), 1);
        // The expected MD5 is computed over the body that was served, and the file is compared
        // with that same body below, so digest, size and disk content are tied to one another.
        QCOMPARE(digest,
                 QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()));
        QCOMPARE(written, qint64(size));
        QFile file(part);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == body);
    }

    void downloadPart_failureLeavesNoPart_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("cut short") << "short"
                                   << "cut short";
        QTest::newRow("http 404") << "404"
                                  << "404";
        QTest::newRow("stalled") << "stall"
                                 << "stalled";
        QTest::newRow("aborted") << "abort"
                                 << "aborted";
    }
    void downloadPart_failureLeavesNoPart()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        // The abort below comes after 20 ms, well before this limit of 100 ms, so the "aborted"
        // row ends by the abort and not as a stall.
        Http::getInstance().setStallTimeoutMs(100);
        net->handler = [fault](const FakeRequest &) {
            // The row picks the fault: "short" announces 9000 bytes for 5000, "404" changes only
            // the status, and the last two throw this reply away for one that stalls.
            FakeResponse r = FakeResponse::ok(randomBytes(5000), fault == u"404" ? 404 : 200);
            if (fault == u"short")
                r.contentLength = 9000;
            if (fault == u"stall" || fault == u"abort")
                r = FakeResponse::stall();
            return r;
        };
        const QString part = TestEnv::home() + QStringLiteral("/parts/.~download-2.tmp-part");
        HttpRequest *r = HttpRequest::downloadPart(QStringLiteral("https://h.example/f.bin"), part);
        QSignalSpy received(r, &HttpRequest::bodyReceived);
        // The request is the context object of the timer, so the callback is dropped if the
        // request is gone before it fires.
        if (fault == u"abort")
            QTimer::singleShot(20, r, [r] { r->abort(); });
        const auto [ok, error] = run(r);
        QVERIFY(!ok);
        QVERIFY2(error.contains(text), qPrintable(error));
        // bodyReceived belongs to a complete body; a failed transfer must not emit it.
        QCOMPARE(received.size(), 0);
        // The writer removes the part on its own thread: give it the moment it needs.
        QTRY_VERIFY(!QFile::exists(part));
    }

    void download_diskRefusingWritesFailsAndKeepsOldFile()
    {
        // A file size limit makes the writer's write fail part-way, the way a full disk does.
        const QString target = TestEnv::home() + QStringLiteral("/videos/video.mp4");
        TestEnv::writeFile(target, "old");
        net->handler = [](const FakeRequest &) { return FakeResponse::ok(randomBytes(1000 * 1000)); };
        rlimit held{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &held) == 0);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write
        // returns an error instead, which is what the writer has to report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = held;
        // Only the soft limit drops, to 65536 bytes of the 1000000 served, so it can be raised
        // again without privileges.
        small.rlim_cur = 64 * 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const auto [ok, error] =
            run(HttpRequest::download(QStringLiteral("https://h.example/video.mp4"), target));
        // Limit and signal handler go back before the first check, because a failing QVERIFY
        // returns at once and would leave the small limit in force for the rest of the process.
        setrlimit(RLIMIT_FSIZE, &held);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!ok);
        QVERIFY2(error.startsWith(QStringLiteral("cannot write file: ")), qPrintable(error));
        QCOMPARE(TestEnv::readFile(target), QStringLiteral("old"));
        // Hidden files are listed too, so a leftover part with a leading dot would show. The check
        // is retried because the writer cleans up on its own thread.
        QTRY_COMPARE(QDir(TestEnv::home() + QStringLiteral("/videos")).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("video.mp4")});
    }

    void realConnection_sendsWithoutNagleDelay()
    {
        // A server of our own on loopback that answers one request.
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        connect(&listener, &QTcpServer::newConnection, this, [&listener] {
            QTcpSocket *peer = listener.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, [peer] {
                // A GET has no body, so the blank line that ends its header is the cue to answer.
                if (!peer->readAll().contains("\r\n\r\n"))
                    return;
                peer->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: text/plain\r\n\r\nok");
            });
        });
        // Without the fake the request goes over a real socket. The fake is put back before the
        // result is checked, so a failure here doesn't leave later requests on the real network.
        Http::getInstance().setManager(nullptr);
        const auto [ok, body] =
            run(HttpRequest::get(QStringLiteral("http://127.0.0.1:%1/probe").arg(listener.serverPort())));
        Http::getInstance().setManager(net);
        QVERIFY2(ok, qPrintable(body));
        QCOMPARE(body, QStringLiteral("ok"));
        // The network manager keeps the connection for the next request; that is the socket to look at.
        QCOMPARE(noDelayOfSocketTo(listener.serverPort()), 1);
    }
};

// Runs on a QCoreApplication: the requests need an event loop but no display.
QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
