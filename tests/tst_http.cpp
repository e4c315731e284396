#include "platform/Http.h"
#include "platform/HttpRequest.h"
#include "support/FakeNetwork.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

class TestHttp : public QObject
{
    Q_OBJECT

    FakeNetwork *net = nullptr;

    // Runs `r` to its end; returns {ok, body or error}.
    static QPair<bool, QString> run(HttpRequest *r)
    {
        QSignalSpy ok(r, &HttpRequest::succeeded);
        QSignalSpy bad(r, &HttpRequest::failed);
        QSignalSpy done(r, &HttpRequest::finished);
        r->start();
        if (!done.wait(5000))
            return {false, QStringLiteral("<no finish>")};
        if (ok.size() + bad.size() != 1)
            return {false, QStringLiteral("<not exactly one outcome>")};
        if (ok.size())
            return {true, QString::fromUtf8(ok.at(0).at(0).toByteArray())};
        return {false, bad.at(0).at(0).toString()};
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        net = new FakeNetwork(this);
        Http::getInstance().setManager(net);
    }
    void init()
    {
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
        QCOMPARE(net->requests.at(0).url().query(QUrl::FullyEncoded),
                 QStringLiteral("customer=a%2Bb&pw=s%20p"));
    }

    void failure_textLosesTheQuery()
    {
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
        net->handler = [](const FakeRequest &) { return FakeResponse::ok("<html>gone</html>", 404); };
        const auto [ok, error] = run(HttpRequest::get(QStringLiteral("https://h.example/x?pw=secret")));
        QVERIFY(!ok);
        QVERIFY2(!error.contains(QStringLiteral("secret")), qPrintable(error));
    }

    void bodyCutShort_fails()
    {
        net->handler = [](const FakeRequest &) {
            FakeResponse r = FakeResponse::ok("<reply>");
            r.contentLength = 100;
            return r;
        };
        const auto [ok, error] = run(HttpRequest::get(QStringLiteral("https://h.example/x")));
        QVERIFY(!ok);
        QVERIFY2(error.contains(QStringLiteral("cut short")), qPrintable(error));
    }

    void stalledRequest_failsWithStallError()
    {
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
        QCOMPARE(net->requests.at(0).body, QByteArray("xml=%3Ca%3E%26%2B%3C%2Fa%3E"));
        QCOMPARE(net->requests.at(0).request.header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                 QByteArray("application/x-www-form-urlencoded"));
    }

    void multipart_sendsVariablesAndFiledataWithProgress()
    {
        const QString path = TestEnv::home() + QStringLiteral("/upload.bin");
        TestEnv::writeFile(path, QByteArray("file-bytes\r\n--not-a-boundary"));
        net->handler = [](const FakeRequest &) { return FakeResponse::ok("<ok/>"); };
        HttpRequest *r = HttpRequest::postMultipart(QStringLiteral("https://h.example/img.php"),
                                                    {{QStringLiteral("lead_id"), QStringLiteral("17")},
                                                     {QStringLiteral("user"), QStringLiteral("J\u00FCrgen")}},
                                                    {path, QStringLiteral("photo.jpg")});
        QSignalSpy progress(r, &HttpRequest::progress);
        QVERIFY(run(r).first);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toLongLong(), progress.last().at(1).toLongLong());
        const auto parts = FakeNetwork::parseMultipart(net->requests.at(0));
        QCOMPARE(parts.value(QStringLiteral("lead_id")).data, QByteArray("17"));
        QCOMPARE(QString::fromUtf8(parts.value(QStringLiteral("user")).data), QStringLiteral("J\u00FCrgen"));
        QCOMPARE(parts.value(QStringLiteral("Filedata")).fileName, QStringLiteral("photo.jpg"));
        QCOMPARE(parts.value(QStringLiteral("Filedata")).data, QByteArray("file-bytes\r\n--not-a-boundary"));
    }

    void multipart_missingFileFails()
    {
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
        QCOMPARE(QDir(TestEnv::home() + QStringLiteral("/content")).entryList(QDir::Files).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
