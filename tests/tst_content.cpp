/*
 * Drives whole content updates through the ContentController singleton and checks what they leave
 * behind: files in the content folder, records in the model, the stored copy of those records,
 * popup texts, log lines and the order of notifications. Most tests first change the content or
 * the faults of a local demo server, then run an update against it. A few swap in a network that
 * answers from memory, to control how a body is cut into pieces. Model, controller and HTTP layer
 * are singletons, so init() puts their state back before each test.
 */
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ContentController.h"
#include "controller/StorageController.h"
#include "kit/AssetStore.h"
#include "platform/DurableCommit.h"
#include "platform/Http.h"
#include "platform/HttpRequest.h"
#include "platform/Runtime.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"
#include "utils/EscapeUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// The localised texts the popups show here; each reads "[key]", so a test can tell which one it sees.
const QStringList KEYS{QStringLiteral("contentsLoading"),
                       QStringLiteral("error"),
                       QStringLiteral("contentConnectionError"),
                       QStringLiteral("configSuccessHeadline"),
                       QStringLiteral("configSuccessSubline"),
                       QStringLiteral("minute"),
                       QStringLiteral("minutes"),
                       QStringLiteral("second"),
                       QStringLiteral("seconds")};

// Waits in slices of 5 ms that run the event loop, because replies and timers could not make
// progress during a blocking wait. The condition is asked once more after the loop, so one that
// came true in the last slice still counts although the limit has passed. It is therefore
// evaluated repeatedly and has to bear that.
bool waitUntil(const std::function<bool()> &done, int limitMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QTest::qWait(5);
    return done();
}

// Gives a null string when the file cannot be opened. A comparison with a digest then fails, and a
// caller can also read the empty result as "no such file", as the test of catalogue changes does
// for a file that is yet to be added.
QString md5OfFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

// A missing file and an empty one both give an empty array, so a test that wants to compare
// contents later has to check first that it read something.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A network whose file downloads arrive in many small pieces, each with its own progress report, so the
// speed line (every 100th report) shows deterministically. The catalogue and every file come from `files`.
class ChunkedReply : public QNetworkReply
{
    Q_OBJECT
public:
    // The piece size is a whole-number division: 100000 bytes in 250 chunks give pieces of 400,
    // 60000 bytes give pieces of 240. A body shorter than the chunk count would give 0 and never
    // advance, hence the minimum of 1: 14 bytes arrive as 14 pieces. A division with a remainder
    // yields more pieces than asked for.
    ChunkedReply(const QNetworkRequest &request, const QByteArray &body, int chunks, QObject *parent)
        : QNetworkReply(parent), m_body(body), m_chunk(std::max<qsizetype>(1, body.size() / chunks))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        // Unbuffered, so reads go straight to readData() and m_read follows what the receiver has
        // really taken.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // Put off to the event loop because the receiver gets this object only after the
        // constructor returns and needs time to connect its signals. Anything emitted here
        // directly would be lost.
        QTimer::singleShot(0, this, &ChunkedReply::begin);
    }
    // Ends the reply once; a second call, or one after the normal end, does nothing. The error and
    // the finished state are set before the signals so that a slot sees both. A next() that is
    // still queued finds the reply finished and stops there.
    void abort() override
    {
        if (isFinished())
            return;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        setFinished(true);
        emit errorOccurred(OperationCanceledError);
        emit finished();
    }
    // Counts just the bytes released so far and not yet read, not the rest of the body, so a
    // receiver cannot see data ahead of its progress report.
    qint64 bytesAvailable() const override { return m_sent - m_read + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    // Hands out bytes up to m_sent and no further, which is what makes the body arrive in pieces.
    // With nothing to give, 0 means "more may come" and -1 means the end, so the answer depends on
    // whether the reply has finished.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_sent - m_read);
        if (n <= 0)
            return isFinished() ? -1 : 0;
        memcpy(data, m_body.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }

private:
    // Status and length are set before metaDataChanged so that a listener can read them in its
    // slot. The length is that of the real body, whatever file size the catalogue announces.
    void begin()
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setHeader(QNetworkRequest::ContentLengthHeader, m_body.size());
        emit metaDataChanged();
        next();
    }
    // Releases one piece per turn of the event loop and queues itself again. m_sent grows before
    // readyRead, otherwise the slot would find nothing to read. The end comes on a turn of its own
    // after the last piece; an empty body goes straight to it, without any progress report.
    void next()
    {
        if (isFinished())
            return;
        if (m_sent < m_body.size()) {
            m_sent = std::min<qint64>(m_body.size(), m_sent + m_chunk);
            emit readyRead();
            emit downloadProgress(m_sent, m_body.size());
            QTimer::singleShot(0, this, &ChunkedReply::next);
            return;
        }
        setFinished(true);
        emit finished();
    }
    QByteArray m_body;
    qint64 m_chunk;
    qint64 m_sent = 0;
    qint64 m_read = 0;
};

// Answers from memory by URL path alone. Scheme and host play no part, so https addresses of
// made-up hosts work without a server or a certificate. A path that is not in the map gets an
// empty body with status 200, not an error.
class ChunkedNetwork : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    QByteArray catalogue;
    QMap<QString, QByteArray> files; // by path
    int chunks = 250;

protected:
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override
    {
        const QString path = request.url().path();
        // Compared by its ending because the server address in front may have a path of its own.
        // The catalogue comes in a single piece, so the many progress reports belong to the files.
        if (path.endsWith(ContentController::CONTENTS_PATH))
            return new ChunkedReply(request, catalogue, 1, this);
        return new ChunkedReply(request, files.value(path), chunks, this);
    }
};
} // namespace

// The tests share one pattern: prepare server and model, note server.lastSeq() and clear the log
// where earlier traffic would disturb, run an update, then compare the model, the folder, the
// store and the popup with what the server lists.
class TestContent : public QObject
{
    Q_OBJECT
    DemoServer server;
    AssetStore *assets = nullptr;
    QStringList chain; // what the end of an update did, in order
    int refreshes = 0;
    int dbStarts = 0;

    // References to singletons: what one test changes in them is still there in the next unless
    // init() or the test itself puts it back.
    Model &m = Model::getInstance();
    ContentController &cc = ContentController::getInstance();

    QString folder() const { return m.contentDirectory; }
    QString fileOf(const QString &name) const { return QDir(folder()).filePath(name); }

    // Runs one update to its end.
    bool runUpdate()
    {
        cc.getContent();
        // The end of an update says nothing about its success: a failed one stops updating too, so
        // tests read cc.hadErrors for that. False from here means that the update was still
        // running after the 60 seconds of waitUntil().
        return waitUntil([this] { return !cc.isUpdating(); });
    }

    // The catalogue as the server lists it now: md5hash -> URL.
    QMap<QString, QString> catalogue()
    {
        QMap<QString, QString> out;
        // Asks the server directly, with the same login values the model holds, so that the
        // expected list does not come from the controller under test. It also adds a catalogue
        // request to the server's log, which matters to a test that counts those.
        auto *request = HttpRequest::get(m.serverURL + ContentController::CONTENTS_PATH,
                                         {{QStringLiteral("user"), EscapeUtil::escape(m.user)},
                                          {QStringLiteral("pw"), EscapeUtil::escape(m.password)},
                                          {QStringLiteral("version"), m.appVersion}});
        QByteArray body;
        bool done = false;
        connect(request, &HttpRequest::succeeded, this, [&](const QByteArray &b) { body = b; });
        connect(request, &HttpRequest::finished, this, [&] { done = true; });
        request->start();
        // The slots write to body and done by reference, so the function has to stay here until
        // the request has ended.
        waitUntil([&] { return done; });
        const XmlElement doc = XmlElement::parse(body);
        // A failed request leaves the body empty and a broken one does not parse; either way the
        // caller gets an empty map, not an error.
        if (doc.isNull())
            return out;
        for (const pugi::xpath_node &x : doc.document()->select_nodes("//file"))
            out.insert(Xml::attr(x.node(), "md5hash"), Xml::text(x.node()));
        return out;
    }

    // Every record names a file of the content folder whose bytes have the record's digest.
    void verifyRecordsMatchFiles()
    {
        // A failing QCOMPARE leaves just this helper; the test is marked as failed, but its
        // remaining lines still run.
        for (auto it = m.localFiles.cbegin(); it != m.localFiles.cend(); ++it) {
            const QString path = QUrl(it->url).toLocalFile();
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder()).absoluteFilePath());
            // md5OfFile() writes lower case, so this check suits records whose digest was listed
            // in lower case. The test with a digest in capitals compares the bytes instead.
            QCOMPARE(md5OfFile(path), it.key());
            QCOMPARE(it->path, it->url);
            QCOMPARE(QDir::fromNativeSeparators(it->nativePath), path);
        }
    }

    // Counts the requests for content files made after the mark `since`, a lastSeq() value taken
    // earlier; without a name it counts them for the whole content path. The slash put before the
    // name makes it match as a whole: "note.txt" does not count a request for "added-note.txt".
    int contentDownloads(qint64 since, const QString &name = QString())
    {
        int n = 0;
        for (const DemoServer::Request &r : server.requests(since))
            if (r.path.contains(QLatin1String("/manager/dorvella/content/")) &&
                (name.isEmpty() || r.path.endsWith(u'/' + name)))
                ++n;
        return n;
    }

    // Names with a leading dot are hidden on Unix, and entryList() leaves them out unless
    // QDir::Hidden is given. Without that flag the checks for an empty result would pass whatever
    // lay in the folder.
    QStringList leftovers() const
    {
        return QDir(folder()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
    }

    QString popupText() const { return cc.popup()->headline() + u'|' + cc.popup()->subline(); }

    void storeRecordsAsSaved() { StorageController::getInstance().saveContent(); }
    // Reads the store and not the model, so a test can tell records that were saved from records
    // that changed in memory alone.
    QVariant savedRecords()
    {
        return StorageController::getInstance().store().value(QStringLiteral("localFiles"));
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        m.initFolders();
        m.appVersion = QStringLiteral("2.0.0");
        assets = new AssetStore(this);
        m.assets = assets;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        // Connected once for the whole run. Connecting in init() would add another set of slots
        // with each test, and the chain would then hold every step several times.
        connect(&m, &Model::screenRefreshRequested, this, [this] {
            ++refreshes;
            chain << QStringLiteral("refresh");
            // Takes the request as done. The test of the chain's end relies on this: the flag is
            // down after an update that asked for the refresh, and still up after one that left it
            // to the database step.
            m.requireScreenRefresh = false;
        });
        connect(&cc, &ContentController::databaseUpdateRequested, this, [this] {
            ++dbStarts;
            chain << QStringLiteral("db");
        });
        connect(&cc, &ContentController::contentEvent, this,
                [this](const ContentEvent &e) { chain << e.type; });
    }

    void init()
    {
        QVERIFY(AppState::reset());
        QVERIFY(server.reset());
        m.local = TestEnv::keyLocalization(KEYS);
        m.serverURL = server.baseUrl();
        m.user = DemoServer::sampleUser();
        // The model holds the SHA-256 digest of the password, in hex, not its text; this is what
        // the catalogue request sends as pw.
        m.password = Digest::sha256HexUtf8(DemoServer::samplePassword());
        // The folder is removed with its contents and made again, since a file left by the
        // previous test could pass for the result of this one. Some tests put files in it before
        // their first update.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        // Cleared as the last step, so that nothing the lines above may have set off counts as
        // part of the test's own chain.
        chain.clear();
        refreshes = dbStarts = 0;
    }

    void cleanupTestCase()
    {
        server.stop();
        // The asset store is a child of this object and is deleted with it, so the model's pointer
        // to it is dropped first.
        m.assets = nullptr;
    }

    // ---- mirroring -------------------------------------------------------------------------------------

    void mirror_firstUpdateCachesEveryListedFileOnce()
    {
        const QMap<QString, QString> listed = catalogue();
        // Guards the comparisons below: with an empty list they would hold even if the update had
        // cached nothing.
        QVERIFY(listed.size() > 5);
        const qint64 since = server.lastSeq();
        QVERIFY(runUpdate());

        QCOMPARE(m.localFiles.keys(), listed.keys());
        verifyRecordsMatchFiles();
        // The brochure serves several languages under one digest: fetched once.
        for (const QString &url : listed)
            QCOMPARE(contentDownloads(since, ContentController::fileNameOfUrl(url)), 1);
        QCOMPARE(popupText(), QStringLiteral("[configSuccessHeadline]|[configSuccessSubline]"));
        QVERIFY(cc.popup()->hasOkButton());
        QCOMPARE(cc.popup()->progressText(), QStringLiteral("100%"));
        QVERIFY(!cc.hadErrors);
        QVERIFY(!m.lastUpdate.isEmpty());
        // Neither the database nor a screen refresh was asked for, so the notification of changed
        // data is the whole chain.
        QCOMPARE(chain, QStringList{ContentEvent::DATA_CHANGED});
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::Normal);
        QVERIFY(leftovers().isEmpty());
        // Stored, and the content tree is the catalogue's.
        QCOMPARE(savedRecords().toMap().keys(), listed.keys());
        QCOMPARE(Xml::qs(m.content.node().name()), QStringLiteral("contents"));
        // The sample's assets are loaded by the end.
        for (const char *name : {"logo", "cover", "customer_cover"})
            QVERIFY2(assets->hasTexture(QString::fromLatin1(name)), name);

        // The line break closing these patterns is part of the check. Without it a count would
        // also match a longer one that begins alike: "length:1" is found in "length:12".
        const QString log = TestEnv::logText();
        QVERIFY(log.contains(QStringLiteral("ContentController: getContent\n")));
        QVERIFY(log.contains(QStringLiteral("ContentController: cleanContent deleted files: 0\n")));
        QVERIFY(log.contains(QStringLiteral("ContentController: unchanged files: 0\n")));
        QVERIFY(
            log.contains(QStringLiteral("ContentController: download list length:%1\n").arg(listed.size())));
        QVERIFY(log.contains(QStringLiteral("ContentController: contentComplete: had errors:false\n")));
    }

    void mirror_secondUpdateFetchesNothing()
    {
        QVERIFY(runUpdate());
        const QMap<QString, LocalFileRecord> before = m.localFiles;
        // A file deleted behind the app's back still counts as cached.
        const QString gone = QUrl(before.first().url).toLocalFile();
        // The digest is still in the catalogue and still has a record, and the records alone
        // decide what is fetched. So nothing is downloaded, the record stays as it was and the
        // file stays missing, which the checks below pin down one by one.
        QVERIFY(QFile::remove(gone));
        TestEnv::clearLog();
        const qint64 since = server.lastSeq();
        QVERIFY(runUpdate());

        QCOMPARE(contentDownloads(since), 0);
        QCOMPARE(m.localFiles, before);
        QVERIFY(!QFile::exists(gone));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("ContentController: new files: 0\n")));
        QCOMPARE(popupText(), QStringLiteral("[configSuccessHeadline]|[configSuccessSubline]"));
    }

    void mirror_followsCatalogueChanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fetched");
        QTest::addColumn<int>("deleted");
        QTest::newRow("added") << "add"
                               << "added-note.txt" << 1 << 0;
        // A changed file gets a new digest, so it counts twice: the record of the old digest goes
        // together with its file, one deletion, and the new digest is unknown, one download.
        QTest::newRow("changed") << "change"
                                 << "datasheet.pdf" << 1 << 1;
        QTest::newRow("removed") << "remove"
                                 << "pricelist.pdf" << 0 << 1;
    }
    void mirror_followsCatalogueChanges()
    {
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(int, fetched);
        QFETCH(int, deleted);
        QVERIFY(runUpdate());
        // Taken before the server's content changes. For the "added" row there is no such file
        // yet, the digest is empty and the check for a dropped record is skipped.
        const QString oldDigest = md5OfFile(fileOf(name));
        QVERIFY(server.content(action, name));
        TestEnv::clearLog();
        const qint64 since = server.lastSeq();
        QVERIFY(runUpdate());

        const QMap<QString, QString> listed = catalogue();
        QCOMPARE(m.localFiles.keys(), listed.keys());
        verifyRecordsMatchFiles();
        QCOMPARE(contentDownloads(since), fetched);
        if (!oldDigest.isEmpty())
            QVERIFY(!m.localFiles.contains(oldDigest));
        // The name exists afterwards for "added" and "changed"; for "changed" the old file was
        // deleted and the new one took its place.
        QCOMPARE(QFile::exists(fileOf(name)), action != u"remove");
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("ContentController: cleanContent deleted files: %1\n").arg(deleted)));
        QCOMPARE(savedRecords().toMap().keys(), listed.keys());
        QVERIFY(!cc.hadErrors);
    }

    void cleanup_deletesOnlyFilesNoKeptRecordNames_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("fileStays");
        QTest::addColumn<int>("deleted");
        // The rows vary one condition each. A file is deleted, and counted, when its record has
        // gone, it lies in the content folder, it exists and no remaining record names it. Failing
        // one of these gives a count of 0.
        QTest::newRow("own file") << "own" << false << 1;
        QTest::newRow("shared with a kept record") << "shared" << true << 0;
        QTest::newRow("outside the content folder") << "outside" << true << 0;
        QTest::newRow("already gone") << "gone" << false << 0;
    }
    void cleanup_deletesOnlyFilesNoKeptRecordNames()
    {
        QFETCH(QString, where);
        QFETCH(bool, fileStays);
        QFETCH(int, deleted);
        QVERIFY(runUpdate());
        const QByteArray datasheet = readBytes(fileOf(QStringLiteral("datasheet.pdf")));
        QVERIFY(!datasheet.isEmpty());

        QString path;
        if (where == u"shared")
            path = fileOf(QStringLiteral("datasheet.pdf"));
        else if (where == u"outside")
            path = QDir(TestEnv::home()).filePath(QStringLiteral("elsewhere.pdf"));
        else
            path = fileOf(QStringLiteral("stale.pdf"));
        // The shared file is already there with its real bytes and must keep them, and the "gone"
        // file has to be absent; so just the other two rows write one.
        if (where != u"shared" && where != u"gone")
            TestEnv::writeFile(path, "stale bytes");
        const QString url = QUrl::fromLocalFile(path).toString();
        // A made-up digest that the catalogue does not list turns this into a record the next
        // update has to drop. In the "shared" row it names datasheet.pdf, which the record under
        // the real digest names too, so the file stays and the count is 0.
        m.localFiles.insert(QStringLiteral("0123456789abcdef0123456789abcdef"),
                            LocalFileRecord{url, QDir::toNativeSeparators(path), url, QString(), QString()});
        TestEnv::clearLog();
        QVERIFY(runUpdate());

        QVERIFY(!m.localFiles.contains(QStringLiteral("0123456789abcdef0123456789abcdef")));
        QCOMPARE(QFile::exists(path), fileStays);
        QCOMPARE(readBytes(fileOf(QStringLiteral("datasheet.pdf"))), datasheet);
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("ContentController: cleanContent deleted files: %1\n").arg(deleted)));
    }

    // ---- failed files ----------------------------------------------------------------------------------

    void failedFile_isSkippedKeepsOldBytesAndIsFetchedNextTime_data()
    {
        QTest::addColumn<QString>("name");   // the file that fails ("" when no file gets that far)
        QTest::addColumn<QString>("fault");  // fault mode of content/<name>, or a content action
        QTest::addColumn<QString>("source"); // add_url: the file text
        QTest::addColumn<QString>("logged"); // what the failure line says (a pattern)
        QTest::addColumn<bool>("recovers");  // the next update, without the fault, fetches it
        QTest::newRow("wrong md5") << "datasheet.pdf"
                                   << "corrupt"
                                   << ""
                                   << "MD5 mismatch" << true;
        QTest::newRow("short body") << "datasheet.pdf"
                                    << "short_body"
                                    << ""
                                    << "closed|cut short" << true;
        // An empty pattern matches any text, so this row asks just for a failure line and leaves
        // its reason open.
        QTest::newRow("connection reset") << "datasheet.pdf"
                                          << "reset"
                                          << ""
                                          << "" << true;
        QTest::newRow("http 500") << "datasheet.pdf"
                                  << "http500"
                                  << ""
                                  << "500|Internal Server Error" << true;
        QTest::newRow("stalled") << "datasheet.pdf"
                                 << "hang"
                                 << ""
                                 << "stalled" << true;
        // The rows with add_url put an extra entry in the catalogue whose address cannot be used.
        // The entry stays unusable however often it is tried, so there is no recovery to test.
        QTest::newRow("name is empty") << ""
                                       << "add_url"
                                       << "{{base}}/manager/dorvella/content/"
                                       << "no usable file name" << false;
        QTest::newRow("name is ..") << ""
                                    << "add_url"
                                    << "{{base}}/manager/dorvella/content/.."
                                    << "no usable file name" << false;
        // After the last slash stands "..\..\evil.pdf". Windows takes a backslash as a separator,
        // so such a name would lead out of the content folder there.
        QTest::newRow("name has a backslash") << ""
                                              << "add_url"
                                              << "{{base}}/x/..\\..\\evil.pdf"
                                              << "no usable file name" << false;
        // The text is used as a regular expression, hence the escaped brackets around the s.
        QTest::newRow("ftp address") << ""
                                     << "add_url"
                                     << "ftp://127.0.0.1/datasheet.pdf"
                                     << "not an http\\(s\\) address" << false;
        QTest::newRow("file address") << ""
                                      << "add_url"
                                      << "file:///etc/hostname"
                                      << "not an http\\(s\\) address" << false;
        QTest::newRow("relative address") << ""
                                          << "add_url"
                                          << "content/datasheet.pdf"
                                          << "not an http\\(s\\) address" << false;
        // Accepted as a name, refused by its digest; the query's token never reaches the log.
        QTest::newRow("query with a token") << ""
                                            << "add_url"
                                            << "{{base}}/manager/dorvella/content/logo.png?token=SECRET"
                                            << "MD5 mismatch" << false;
    }
    void failedFile_isSkippedKeepsOldBytesAndIsFetchedNextTime()
    {
        QFETCH(QString, name);
        QFETCH(QString, fault);
        QFETCH(QString, source);
        QFETCH(QString, logged);
        QFETCH(bool, recovers);
        // A file of that name is already in the folder; a failed download must leave it as it was.
        if (!name.isEmpty())
            TestEnv::writeFile(fileOf(name), "previous bytes");
        // There are two ways to cause the failure: corrupt and add_url change what the server
        // offers, while the other modes break the transfer of content/<name>. For add_url the
        // entry is called "odd" and `source` is its address.
        if (fault == u"corrupt" || fault == u"add_url")
            QVERIFY2(server.content(fault, fault == u"add_url" ? QStringLiteral("odd") : name, source),
                     qPrintable(server.errorText()));
        else
            QVERIFY2(server.setFault(QStringLiteral("content/") + name, fault),
                     qPrintable(server.errorText()));
        // A stalled transfer ends only when this timeout does. 300 ms keeps it far below the 60
        // seconds that runUpdate() waits.
        if (fault == u"hang")
            Http::getInstance().setStallTimeoutMs(300);
        // Read after the server was changed, so that the entry that is going to fail is on the
        // list.
        const QMap<QString, QString> listed = catalogue();
        QString failing;
        // An entry made by add_url is listed under the MD5 of its address text, so the key can be
        // worked out here. It is also why the row with the token fails: the bytes of logo.png do
        // not have the digest of an address.
        if (name.isEmpty())
            failing =
                Digest::md5HexUtf8(QString(source).replace(QStringLiteral("{{base}}"), server.baseUrl()));
        for (auto it = listed.cbegin(); it != listed.cend(); ++it)
            if (!name.isEmpty() && it.value().endsWith(u'/' + name))
                failing = it.key();
        QVERIFY(listed.contains(failing));

        QVERIFY(runUpdate());
        if (fault == u"hang")
            QVERIFY(server.clearFault(QStringLiteral("content/") + name));

        QVERIFY(cc.hadErrors);
        QVERIFY(!m.localFiles.contains(failing));
        // Every other file is cached all the same.
        QCOMPARE(m.localFiles.size(), listed.size() - 1);
        verifyRecordsMatchFiles();
        if (!name.isEmpty())
            QCOMPARE(readBytes(fileOf(name)), QByteArray("previous bytes"));
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(u',')));
        QCOMPARE(popupText(), QStringLiteral("[error]|[contentConnectionError]"));
        // The time of the last update stands for an update without errors, so it stays empty here,
        // while the notification is still sent because the other files did arrive.
        QVERIFY(m.lastUpdate.isEmpty());
        QCOMPARE(chain, QStringList{ContentEvent::DATA_CHANGED});
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::Normal);
        const QString log = TestEnv::logText();
        // The part [^\n]* cannot cross a line break, so the reason has to stand on the same log
        // line as the error and not somewhere later in the log.
        const QRegularExpression line(QStringLiteral("ContentController: getContentError: [^\n]*(") + logged +
                                      u')');
        QVERIFY2(log.contains(line), qPrintable(log));
        QVERIFY(!log.contains(QLatin1String("SECRET")));
        QVERIFY(log.contains(QStringLiteral("ContentController: contentComplete: had errors:true\n")));
        QCOMPARE(savedRecords().toMap().keys(), m.localFiles.keys());

        if (!recovers)
            return;
        QVERIFY(server.reset());
        Http::getInstance().setStallTimeoutMs(60000);
        // Read again because the reset has put the server's content back, and with it the digests
        // that are listed.
        const QMap<QString, QString> now = catalogue();
        QVERIFY(runUpdate());
        QVERIFY(!cc.hadErrors);
        QCOMPARE(m.localFiles.keys(), now.keys());
        verifyRecordsMatchFiles();
        // Looks up the digest of the bytes now on disk. This holds only if a record with that very
        // digest names the file, so the old "previous bytes" could not pass.
        QVERIFY(m.getFileURL(md5OfFile(fileOf(name))).endsWith(u'/' + name));
    }

    void failedFile_thatCannotBeStoredGetsNoRecord()
    {
        QVERIFY(runUpdate());
        // Something that is not a file stands where the changed logo goes, so the rename cannot replace it.
        QVERIFY(QFile::remove(fileOf(QStringLiteral("logo.png"))));
        // The file inside matters: a folder with something in it can be neither replaced by a
        // rename nor removed like a single file.
        TestEnv::writeFile(fileOf(QStringLiteral("logo.png/inside.txt")), "kept");
        QVERIFY(server.content(QStringLiteral("change"), QStringLiteral("logo.png")));
        TestEnv::clearLog();
        QVERIFY(runUpdate());

        QVERIFY(cc.hadErrors);
        // Neither record may exist: the old one belongs to a digest that is no longer listed, and
        // the new one would name a file that was never stored. std::as_const keeps the loop from
        // detaching the shared map.
        for (const LocalFileRecord &r : std::as_const(m.localFiles))
            QVERIFY(!r.url.endsWith(QLatin1String("/logo.png")));
        QCOMPARE(readBytes(fileOf(QStringLiteral("logo.png/inside.txt"))), QByteArray("kept"));
        QVERIFY(leftovers().isEmpty());
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("ContentController: getContentError: cannot write logo.png")));
        QCOMPARE(popupText(), QStringLiteral("[error]|[contentConnectionError]"));
    }

    void failedFile_whoseSyncFailsGetsNoRecord()
    {
        // The bytes arrived whole and with the right digest, but the disk did not confirm them: no record,
        // and the file in place stays the old one.
        TestEnv::writeFile(fileOf(QStringLiteral("datasheet.pdf")), "previous bytes");
        const QMap<QString, QString> listed = catalogue();
        // The failure is tied to this one file name, so the other files of the same update are
        // stored as usual.
        DurableCommit::setFailSyncForTests(QStringLiteral("datasheet.pdf"));
        const bool ended = runUpdate();
        // Switched off before the result is checked. A failing QVERIFY returns at once and would
        // leave the failure switched on for the tests that follow.
        DurableCommit::setFailSyncForTests(QString());
        QVERIFY(ended);

        QVERIFY(cc.hadErrors);
        QCOMPARE(m.localFiles.size(), listed.size() - 1);
        for (const LocalFileRecord &r : std::as_const(m.localFiles))
            QVERIFY(!r.url.endsWith(QLatin1String("/datasheet.pdf")));
        verifyRecordsMatchFiles();
        QCOMPARE(readBytes(fileOf(QStringLiteral("datasheet.pdf"))), QByteArray("previous bytes"));
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(u',')));
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("ContentController: getContentError: cannot write datasheet.pdf: ")));
        QCOMPARE(popupText(), QStringLiteral("[error]|[contentConnectionError]"));
        QCOMPARE(savedRecords().toMap().keys(), m.localFiles.keys());

        // With the disk well again the next update fetches it.
        QVERIFY(runUpdate());
        QVERIFY(!cc.hadErrors);
        QCOMPARE(m.localFiles.keys(), listed.keys());
        verifyRecordsMatchFiles();
    }

    void digest_mismatchInAChunkedBodyFailsOnlyThatFile()
    {
        // The digest is worked out piece by piece while the body arrives: one wrong byte anywhere fails it.
        ChunkedNetwork net;
        const QByteArray good(60000, 'g');
        QByteArray bad = good;
        // The changed byte is number 59993, in the last piece of 240 bytes. A digest that left out
        // the end of the body would not notice it, and the value logged below would differ.
        bad[good.size() - 7] = 'b';
        net.catalogue =
            QStringLiteral("<result><file md5hash=\"%1\" filesize=\"60000\">https://content.example/a.bin"
                           "</file><file md5hash=\"%2\" filesize=\"60000\">"
                           "https://content.example/b.bin</file></result>")
                .arg(Digest::md5Hex(good), Digest::md5Hex(good + "x"))
                .toUtf8();
        net.files.insert(QStringLiteral("/a.bin"), good);
        net.files.insert(QStringLiteral("/b.bin"), bad);
        TestEnv::writeFile(fileOf(QStringLiteral("b.bin")), "previous bytes");
        // The network object lives on this function's stack, so the HTTP layer has to let go of it
        // again before the function ends.
        Http::getInstance().setManager(&net);
        // An https address because the controller refuses to send the login over plain http to
        // another machine; the request would not get as far as the network object.
        m.serverURL = QStringLiteral("https://customer.example");
        QVERIFY(runUpdate());
        Http::getInstance().setManager(nullptr);

        QVERIFY(cc.hadErrors);
        QCOMPARE(m.localFiles.keys(), QStringList{Digest::md5Hex(good)});
        verifyRecordsMatchFiles();
        QCOMPARE(readBytes(fileOf(QStringLiteral("b.bin"))), QByteArray("previous bytes"));
        QVERIFY(leftovers().isEmpty());
        QVERIFY(
            TestEnv::logText().contains(QStringLiteral("ContentController: getContentError: MD5 mismatch: "
                                                       "expected %1, got %2")
                                            .arg(Digest::md5Hex(good + "x"), Digest::md5Hex(bad))));
    }

    // ---- the catalogue request -------------------------------------------------------------------------

    void catalogueFailure_keepsCacheAndSavesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("http 500") << "http500";
        QTest::newRow("malformed xml") << "malformed_xml";
        QTest::newRow("empty body") << "empty_body";
        QTest::newRow("short body") << "short_body";
        QTest::newRow("connection reset") << "reset";
        QTest::newRow("stalled") << "hang";
    }
    void catalogueFailure_keepsCacheAndSavesNothing()
    {
        QFETCH(QString, fault);
        QVERIFY(runUpdate());
        const QMap<QString, LocalFileRecord> records = m.localFiles;
        const XmlElement tree = m.content;
        const QStringList files = QDir(folder()).entryList(QDir::Files);
        // Exists in memory only, and so serves two checks: a failed catalogue must leave the
        // model's records alone, so it is still there afterwards, and it must not save them, so
        // the store does not contain it.
        m.localFiles.insert(QStringLiteral("unsaved"), LocalFileRecord{});
        QVERIFY(server.setFault(QStringLiteral("get_contents.php"), fault));
        if (fault == u"hang")
            Http::getInstance().setStallTimeoutMs(300);
        // The first update has already added its notification; without this the check for an empty
        // chain could not hold.
        chain.clear();
        TestEnv::clearLog();
        QVERIFY(runUpdate());
        if (fault == u"hang")
            QVERIFY(server.clearFault(QStringLiteral("get_contents.php")));

        QVERIFY(cc.hadErrors);
        QCOMPARE(popupText(), QStringLiteral("[error]|[contentConnectionError]"));
        QVERIFY(cc.popup()->hasOkButton());
        // The content tree of the last good update stays in use, so a failed request does not
        // leave the app without content.
        QVERIFY(m.content == tree);
        QCOMPARE(QDir(folder()).entryList(QDir::Files), files);
        QVERIFY(m.localFiles.contains(QStringLiteral("unsaved")));
        // Nothing saved: the store still holds the records of the last good update.
        QCOMPARE(savedRecords().toMap().keys(), records.keys());
        QVERIFY(chain.isEmpty());
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::Normal);
        const QString log = TestEnv::logText();
        QVERIFY(log.contains(QStringLiteral("ContentController: getContentError: ")));
        // The query carries the password digest; logged addresses end before it.
        QVERIFY(!log.contains(m.password));
        QVERIFY(!log.contains(QLatin1String("pw=")));
    }

    void catalogueRequest_plainHttpToAnotherMachineSendsNoCredentials()
    {
        QVERIFY(runUpdate());
        const QMap<QString, LocalFileRecord> records = m.localFiles;
        const QString serverURL = m.serverURL;
        // Names under .invalid are reserved and never resolve, so this test cannot reach a real
        // machine.
        m.serverURL = QStringLiteral("http://boothwise-test.invalid\n");
        const qint64 since = server.lastSeq();
        TestEnv::clearLog();
        QVERIFY(runUpdate());
        m.serverURL = serverURL;

        QVERIFY(server.requests(since).isEmpty());
        QVERIFY(cc.hadErrors);
        QCOMPARE(popupText(), QStringLiteral("[error]|[contentConnectionError]"));
        QCOMPARE(m.localFiles.keys(), records.keys());
        // Refused before any request was made (a lookup of the host would fail too, but later and otherwise).
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("ContentController: getContentError: credentials are sent over https only: ")));
    }

    void catalogueRequest_sendsEscapedLoginOverTheWire_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("umlaut, accepted") << QStringLiteral("björn") << QStringLiteral("Messe 2026!") << true;
        // A bare plus sign in a form-encoded query is read back as a blank, and the euro sign lies
        // outside Latin-1. Both would arrive changed if the name were sent without escaping. The
        // login is not accepted; this row is about what is sent.
        QTest::newRow("plus, blank, euro") << QStringLiteral("+49 Zoë €") << QStringLiteral("x") << false;
    }
    void catalogueRequest_sendsEscapedLoginOverTheWire()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        m.user = user;
        m.password = Digest::sha256HexUtf8(password);
        const qint64 since = server.lastSeq();
        QVERIFY(runUpdate());

        const QList<DemoServer::Request> sent = server.requests(since);
        QVERIFY(!sent.isEmpty());
        // The catalogue request has to come first, since the files to download are known only from
        // its answer.
        QVERIFY(sent.first().path.endsWith(ContentController::CONTENTS_PATH));
        // The server logs the form-decoded text, before it undoes the escape encoding.
        QCOMPARE(sent.first().vars.value(QStringLiteral("user")), EscapeUtil::escape(user));
        QCOMPARE(sent.first().vars.value(QStringLiteral("version")), m.appVersion);
        // A rejected login shows as an empty set of records, an accepted one as a filled one.
        QCOMPARE(!m.localFiles.isEmpty(), accepted);
    }

    void emptyCatalogue_updateRightAfterTheWipeLosesNothing()
    {
        QVERIFY(runUpdate());
        const QMap<QString, QString> listed = catalogue();
        for (const QString &url : listed)
            QVERIFY(server.content(QStringLiteral("remove"), ContentController::fileNameOfUrl(url)));
        // Started without runUpdate(), since the next update should begin as soon as the popup
        // reports the empty catalogue, while work from the wipe may still be going on.
        cc.getContent();
        QVERIFY(waitUntil([this] { return cc.popup()->subline() == u"No content defined"; }));
        // The folder may still be being deleted: the next update must not lose its files to that.
        QVERIFY(server.reset());
        chain.clear();
        QVERIFY(runUpdate());
        const QString parent = QFileInfo(folder()).absolutePath();
        // Waits until no folder called Boothwise.* is left beside the content folder. Checking the
        // files earlier could pass just before a deletion that is still running takes them away.
        QVERIFY(waitUntil([&] {
            return QDir(parent)
                .entryList({QStringLiteral("Boothwise.*")}, QDir::Dirs | QDir::Hidden)
                .isEmpty();
        }));

        QCOMPARE(m.localFiles.keys(), listed.keys());
        verifyRecordsMatchFiles();
        QCOMPARE(chain, QStringList{ContentEvent::DATA_CHANGED});
    }

    void getContent_askedWhileRunning_runsAgainAfterwards()
    {
        const qint64 since = server.lastSeq();
        cc.getContent();
        // No event loop runs between the two calls, so the second surely meets the first one in
        // progress. It must neither be dropped nor start in parallel. isUpdating() has to stay
        // true from the first run to the second, or the wait below would end too early.
        cc.getContent();
        QVERIFY(waitUntil([this] { return !cc.isUpdating(); }));

        int catalogues = 0;
        for (const DemoServer::Request &r : server.requests(since))
            catalogues += r.path.endsWith(ContentController::CONTENTS_PATH);
        QCOMPARE(catalogues, 2);
        // The extra brackets are needed because the macro would otherwise split its arguments at
        // the comma inside the braces.
        QCOMPARE(chain, (QStringList{ContentEvent::DATA_CHANGED, ContentEvent::DATA_CHANGED}));
        verifyRecordsMatchFiles();
    }

    void emptyCatalogue_endsWithNoContentDefined()
    {
        QVERIFY(runUpdate());
        const QVariant saved = savedRecords();
        for (const QString &url : catalogue())
            QVERIFY(server.content(QStringLiteral("remove"), ContentController::fileNameOfUrl(url)));
        chain.clear();
        QVERIFY(runUpdate());

        QCOMPARE(popupText(), QStringLiteral("[error]|No content defined"));
        QVERIFY(cc.popup()->hasOkButton());
        QVERIFY(m.localFiles.isEmpty());
        // Waited for and not checked at once, because the deletion may go on after the update has
        // ended.
        QVERIFY(waitUntil([this] { return QDir(folder()).entryList(QDir::Files).isEmpty(); }));
        // Nothing saved and no notification; the emptied records reach the store with the next save.
        QCOMPARE(savedRecords(), saved);
        QVERIFY(chain.isEmpty());
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::Normal);
    }

    // ---- end of the chain ------------------------------------------------------------------------------

    void chainEnd_handsOverOrEndsItself_data()
    {
        QTest::addColumn<bool>("db");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("fileFails");
        QTest::addColumn<QStringList>("expectedChain");
        QTest::addColumn<QString>("expectedPopup"); // "" = removed
        const QString ok = QStringLiteral("[configSuccessHeadline]|[configSuccessSubline]");
        const QString failed = QStringLiteral("[error]|[contentConnectionError]");
        const QString ev = ContentEvent::DATA_CHANGED;
        QTest::newRow("no db") << false << false << false << QStringList{ev} << ok;
        // The refresh comes before the notification, so whoever listens for changed data finds the
        // screen already renewed.
        QTest::newRow("no db, refresh") << false << true << false << QStringList{"refresh", ev} << ok;
        QTest::newRow("no db, refresh, failed file")
            << false << true << true << QStringList{"refresh", ev} << failed;
        QTest::newRow("db") << true << false << false << QStringList{"db", ev} << "";
        // With the database on, the refresh is not asked for here. The flag stays set, and neither
        // the update time nor the idle mode is settled yet, since the chain goes on elsewhere.
        QTest::newRow("db, refresh") << true << true << false << QStringList{"db", ev} << "";
        // A failed file does not keep the database step from starting. The popup is removed even
        // then, and the failure shows only in hadErrors.
        QTest::newRow("db, failed file") << true << false << true << QStringList{"db", ev} << "";
    }
    void chainEnd_handsOverOrEndsItself()
    {
        QFETCH(bool, db);
        QFETCH(bool, refresh);
        QFETCH(bool, fileFails);
        QFETCH(QStringList, expectedChain);
        QFETCH(QString, expectedPopup);
        m.dbEnabled = db;
        m.requireScreenRefresh = refresh;
        if (fileFails)
            QVERIFY(server.setFault(QStringLiteral("content/logo.png"), QStringLiteral("http500")));
        QVERIFY(runUpdate());

        QCOMPARE(chain, expectedChain);
        QCOMPARE(cc.hadErrors, fileFails);
        if (expectedPopup.isEmpty())
            QVERIFY(!cc.popup()->isShown());
        else
            QCOMPARE(popupText(), expectedPopup);
        // With the database the chain goes on: its end sets lastUpdate and the idle mode.
        QCOMPARE(m.lastUpdate.isEmpty(), db || fileFails);
        QCOMPARE(Runtime::getInstance().idleMode(),
                 db ? Runtime::IdleMode::KeepAwake : Runtime::IdleMode::Normal);
        QCOMPARE(m.requireScreenRefresh, refresh && db);
        QCOMPARE(savedRecords().toMap().keys(), m.localFiles.keys());
        // The rows with the database leave the device kept awake, and Runtime is a singleton, so
        // the mode is put back for the tests that expect Normal.
        Runtime::getInstance().setIdleMode(Runtime::IdleMode::Normal);
    }

    // ---- assets ----------------------------------------------------------------------------------------

    void loadAssetsStartup_loadsAssetRecordsThenCallsBack()
    {
        QVERIFY(runUpdate());
        // The update has loaded the textures already. They are thrown away so that those found
        // below must come from the start-up call.
        assets->purge();
        bool called = false;
        cc.loadAssetsStartup([&] {
            called = true;
            // Every asset is in place by the time the start-up goes on.
            QVERIFY(assets->hasTexture(QStringLiteral("logo")));
            QVERIFY(assets->hasTexture(QStringLiteral("cover")));
            QVERIFY(assets->hasTexture(QStringLiteral("customer_cover")));
        });
        QVERIFY(waitUntil([&] { return called; }));
        // Only files flagged as assets.
        QCOMPARE(assets->textureNames().size(), 3);
    }

    void loadAssetsStartup_withoutAssetRecordsCallsBackAtOnce()
    {
        const QString url = QUrl::fromLocalFile(fileOf(QStringLiteral("a.pdf"))).toString();
        // The record has an asset name but its flag says "false". The flag decides, so nothing is
        // loaded although "logo" is a name other tests load.
        m.localFiles.insert(QStringLiteral("a"),
                            LocalFileRecord{url, url, url, QStringLiteral("logo"), QStringLiteral("false")});
        bool called = false;
        cc.loadAssetsStartup([&] { called = true; });
        // Checked without waiting: with nothing to load, the callback has to run before
        // loadAssetsStartup() returns.
        QVERIFY(called);
        QVERIFY(assets->textureNames().isEmpty());
    }

    // ---- progress --------------------------------------------------------------------------------------

    void progressTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // The value is divided by 1000 and shown with one decimal, which is dropped when it is
        // zero: 1234 gives 1.2, while 1960 gives 1.96, rounds to 2.0 and reads "2".
        QTest::newRow("1234 KB/s") << "speed" << 1234.0 << "1.2 MB/s";
        QTest::newRow("1960 KB/s") << "speed" << 1960.0 << "2 MB/s";
        // The change to MB/s comes above 1000, not at it: 1000 still reads as KB/s, and 1001
        // becomes 1.001 and is shown as "1 MB/s".
        QTest::newRow("1000 KB/s") << "speed" << 1000.0 << "1000 KB/s";
        QTest::newRow("1001 KB/s") << "speed" << 1001.0 << "1 MB/s";
        QTest::newRow("1250 KB/s rounds half up") << "speed" << 1250.0 << "1.3 MB/s";
        QTest::newRow("0 KB/s") << "speed" << 0.0 << "0 KB/s";
        // Minutes appear from 60 seconds on, and the seconds are then shown even when they are 0.
        // A count of 1 takes the singular; 0 takes the plural. There is no hour, so 3601 seconds
        // read as 60 minutes and 1 second.
        QTest::newRow("61 s") << "time" << 61.0 << "1 [minute] 1 [second]";
        QTest::newRow("120 s") << "time" << 120.0 << "2 [minutes] 0 [seconds]";
        QTest::newRow("59 s") << "time" << 59.0 << "59 [seconds]";
        QTest::newRow("1 s") << "time" << 1.0 << "1 [second]";
        QTest::newRow("0 s") << "time" << 0.0 << "0 [seconds]";
        QTest::newRow("3601 s") << "time" << 3601.0 << "60 [minutes] 1 [second]";
        QTest::newRow("0.4 %") << "percent" << 0.004 << "0%";
        // The share is multiplied by 100 and rounded: 0.004 is 0.4 and gives 0, 0.005 is 0.5 and
        // gives 1. A share above 1 is held at 100%, as when more bytes arrive than were announced.
        QTest::newRow("0.5 % rounds half up") << "percent" << 0.005 << "1%";
        QTest::newRow("over the total") << "percent" << 1.7 << "100%";
    }
    void progressTexts()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, expected);
        m.local = TestEnv::keyLocalization(KEYS);
        if (kind == u"speed")
            QCOMPARE(ContentController::speedText(qint64(value)), expected);
        else if (kind == u"time")
            QCOMPARE(ContentController::timeLeftText(qint64(value)), expected);
        else
            QCOMPARE(ContentController::percentText(value), expected);
    }

    void progress_showsPercentAndSpeedLineOnlyWithAKnownTotal_data()
    {
        QTest::addColumn<QString>("filesize");
        QTest::addColumn<bool>("shown");
        QTest::newRow("announced") << "100000" << true;
        // The total comes from the catalogue, not from the reply: ChunkedReply gives a content
        // length in this row too, and still no percentage may show.
        QTest::newRow("absent") << "" << false;
        QTest::newRow("not a number") << "lots" << false;
    }
    void progress_showsPercentAndSpeedLineOnlyWithAKnownTotal()
    {
        QFETCH(QString, filesize);
        QFETCH(bool, shown);
        ChunkedNetwork net;
        const QByteArray body(100000, 'x');
        const QString md5 = Digest::md5Hex(body);
        // For the "absent" row the attribute is left out altogether, which is a different case
        // from a value that is not a number.
        const QString sizeAttr =
            filesize.isEmpty() ? QString() : QStringLiteral(" filesize=\"%1\"").arg(filesize);
        net.catalogue =
            QStringLiteral(
                "<result><contents/><file md5hash=\"%1\"%2>https://content.example/f/big.bin</file>"
                "</result>")
                .arg(md5, sizeAttr)
                .toUtf8();
        net.files.insert(QStringLiteral("/f/big.bin"), body);
        Http::getInstance().setManager(&net);
        m.serverURL = QStringLiteral("https://customer.example");
        // The speed line stands in the popup from the 100th report until the final popup 0.5 s after the
        // last.
        QStringList sublines;
        cc.getContent();
        // The condition also collects each new text under the headline while the update runs,
        // because the speed line has gone again by the time the update ends. Equal texts in a row
        // are kept once.
        QVERIFY(waitUntil([&] {
            const QString now = cc.popup()->subline();
            if (sublines.isEmpty() || sublines.last() != now)
                sublines << now;
            return !cc.isUpdating();
        }));
        Http::getInstance().setManager(nullptr);
        // The minutes are optional and the localised words stand in brackets, so "1.2 MB/s − 1
        // [minute] 5 [seconds]" and "400 KB/s − 0 [seconds]" both match. The sign between the
        // parts is the real minus, U+2212, not a hyphen.
        const QRegularExpression speedLine(
            QStringLiteral("^\\d+(\\.\\d)? (KB|MB)/s \u2212 (\\d+ \\[minutes?\\] )?\\d+ \\[seconds?\\]$"));
        const bool speedShown = std::any_of(sublines.cbegin(), sublines.cend(),
                                            [&](const QString &t) { return speedLine.match(t).hasMatch(); });

        QVERIFY(!cc.hadErrors);
        QCOMPARE(md5OfFile(fileOf(QStringLiteral("big.bin"))), md5);
        if (shown) {
            // 250 reports: the speed and time-left line came at the 100th and the 200th.
            QCOMPARE(cc.popup()->progressText(), QStringLiteral("100%"));
            QVERIFY2(speedShown, qPrintable(sublines.join(u'|')));
            QVERIFY(cc.lastSpeedValue() > 0);
        } else {
            QVERIFY(cc.popup()->progressText().isEmpty());
            QVERIFY2(!speedShown, qPrintable(sublines.join(u'|')));
        }
        QCOMPARE(popupText().section(u'|', 0, 0), QStringLiteral("[configSuccessHeadline]"));
    }

    void digest_inCapitalsIsTheSameDigest()
    {
        ChunkedNetwork net;
        const QByteArray body("brochure bytes");
        // The catalogue lists the digest in capitals while the computed one may be in lower case,
        // so the comparison has to ignore case. The record keeps the listed spelling, as the
        // lookup below with the same capitals shows.
        const QString md5 = Digest::md5Hex(body).toUpper();
        net.catalogue =
            QStringLiteral("<result><file md5hash=\"%1\" filesize=\"14\">https://content.example/b.pdf</file>"
                           "</result>")
                .arg(md5)
                .toUtf8();
        net.files.insert(QStringLiteral("/b.pdf"), body);
        Http::getInstance().setManager(&net);
        m.serverURL = QStringLiteral("https://customer.example");
        QVERIFY(runUpdate());
        Http::getInstance().setManager(nullptr);

        QVERIFY(!cc.hadErrors);
        QVERIFY(m.localFiles.contains(md5));
        QCOMPARE(readBytes(fileOf(QStringLiteral("b.pdf"))), body);
        // No contents element: no content tree.
        QVERIFY(m.content.isNull());
    }
};

// This variant sets up an application object, which the event loop needs in order to deliver
// network replies and timers.
QTEST_MAIN(TestContent)
#include "tst_content.moc"
