// Mirrors 200 content files of 1 MB from the stand-in server with ContentController and compares the
// throughput with curl doing the same work against the same server in the same run: the catalogue request,
// then every file to disk, in one process over one connection.
//
//   bench_mirror [rounds]      (default 3; the best round of each side counts)
//
// The app's time runs from getContent until the update has ended: the files durably in place, their
// records stored, the final popup shown. The 0.5 s pause before the asset loading is set to 0 (it measures
// the clock, not the mirror). Prints both throughputs and their ratio (app / curl).
#include "BenchUtil.h"
#include "Model.h"
#include "controller/ContentController.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "platform/Http.h"
#include "platform/MemoryProtectedStorage.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"
#include "utils/EscapeUtil.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr int FILES = 200;
constexpr qint64 FILE_SIZE = 1000 * 1000;

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        if (relative.startsWith(QLatin1String("content/")) || relative == u"contents.xml")
            continue;
        const QString target = QDir(to).filePath(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

// The sample customer with a catalogue of FILES random files instead of its own content.
bool makeData(const QString &dir, QStringList *names)
{
    if (!copyTree(QStringLiteral(BOOTHWISE_BINARY_DIR "/tools/demo-server/sample"), dir))
        return false;
    QDir().mkpath(QDir(dir).filePath(QStringLiteral("content")));
    QRandomGenerator random(2026);
    QByteArray xml = "<result><contents><content><type>folder</type><files>\n";
    for (int i = 0; i < FILES; ++i) {
        const QString name = QStringLiteral("bench-%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        QByteArray bytes(FILE_SIZE, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), int(FILE_SIZE / 4));
        QFile f(QDir(dir).filePath(QStringLiteral("content/") + name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
        xml += "<file lang=\"en-GB\">" + name.toUtf8() + "</file>\n";
        names->append(name);
    }
    xml += "</files></content></contents></result>\n";
    QFile catalogue(QDir(dir).filePath(QStringLiteral("contents.xml")));
    return catalogue.open(QIODevice::WriteOnly) && catalogue.write(xml) == xml.size();
}

// The catalogue request of the app, with the same variables.
QString catalogueUrl()
{
    const Model &m = Model::getInstance();
    return Http::urlWithQuery(m.serverURL + ContentController::CONTENTS_PATH,
                              {{QStringLiteral("user"), EscapeUtil::escape(m.user)},
                               {QStringLiteral("pw"), EscapeUtil::escape(m.password)},
                               {QStringLiteral("version"), m.appVersion}})
        .toString(QUrl::FullyEncoded);
}

double curlRun(const QString &base, const QStringList &names, const QString &outDir)
{
    QDir(outDir).removeRecursively();
    QDir().mkpath(outDir);
    // One process: curl keeps the connection between the URLs of one command line.
    QStringList args{QStringLiteral("-s"), QStringLiteral("--fail"), QStringLiteral("--tcp-nodelay")};
    args << QStringLiteral("-o") << QDir(outDir).filePath(QStringLiteral("contents.xml")) << catalogueUrl();
    for (const QString &name : names)
        args << QStringLiteral("-o") << QDir(outDir).filePath(name)
             << base + QStringLiteral("/manager/dorvella/content/") + name;
    // Neither side pays for the other's files still being written back.
    ::sync();
    QElapsedTimer clock;
    clock.start();
    const int rc = QProcess::execute(QStringLiteral("curl"), args);
    const double seconds = Bench::elapsedSeconds(clock);
    if (rc != 0) {
        std::fprintf(stderr, "curl failed with %d\n", rc);
        return -1;
    }
    return seconds;
}

// Returns the seconds of one whole update into an empty cache.
double appRun()
{
    Model &m = Model::getInstance();
    ContentController &cc = ContentController::getInstance();
    m.localFiles.clear();
    QDir(m.contentDirectory).removeRecursively();
    QDir().mkpath(m.contentDirectory);

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!cc.isUpdating())
            loop.quit();
    });
    ::sync();
    QElapsedTimer clock;
    clock.start();
    cc.getContent();
    poll.start(1);
    loop.exec();
    const double seconds = Bench::elapsedSeconds(clock);
    if (cc.hadErrors || m.localFiles.size() != FILES) {
        std::fprintf(stderr, "the update failed (%lld of %d files)\n",
                     static_cast<long long>(m.localFiles.size()), FILES);
        return -1;
    }
    return seconds;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The status popup needs a stage, as in the app (without one every step warns).
    QWidget stage;
    stage.resize(1024, 768);
    stage.show();
    PopUpManager::setRoot(&stage);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    TestEnv::isolate();

    QTemporaryDir data(QDir::tempPath() + QStringLiteral("/boothwise-bench-data-XXXXXX"));
    QStringList names;
    if (!makeData(data.path(), &names)) {
        std::fprintf(stderr, "cannot write the benchmark data\n");
        return 1;
    }
    DemoServer server;
    if (!server.start({QStringLiteral("--data"), data.path()})) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorText()));
        return 1;
    }

    MemoryProtectedStorage secrets;
    StorageController::getInstance().setProtectedStorage(&secrets);
    Model &m = Model::getInstance();
    m.initFolders();
    m.appVersion = QStringLiteral(BOOTHWISE_VERSION);
    m.serverURL = server.baseUrl();
    m.user = DemoServer::sampleUser();
    m.password = Digest::sha256HexUtf8(DemoServer::samplePassword());
    ContentController::getInstance().loadAssetsPause = 0;

    const QString curlDir = QDir(TestEnv::home()).filePath(QStringLiteral("curl-out"));
    // Warm-up: the server's files in the page cache, the server's digests computed.
    if (curlRun(server.baseUrl(), names, curlDir) < 0)
        return 1;

    double bestCurl = 1e9;
    double bestApp = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const double c = curlRun(server.baseUrl(), names, curlDir);
        const double a = appRun();
        if (c < 0 || a < 0)
            return 1;
        std::printf("round %d: curl %.3f s, app %.3f s\n", r + 1, c, a);
        bestCurl = std::min(bestCurl, c);
        bestApp = std::min(bestApp, a);
    }
    const double megabytes = double(FILES) * FILE_SIZE / 1e6;
    std::printf("files: %d x %lld bytes\n", FILES, static_cast<long long>(FILE_SIZE));
    std::printf("curl: %.1f MB/s\n", megabytes / bestCurl);
    std::printf("app:  %.1f MB/s\n", megabytes / bestApp);
    std::printf("RESULT content_mirror_200x1MB %.1f MB/s ratio %.2f goal >= 0.8\n", megabytes / bestApp,
                bestCurl / bestApp);
    server.stop();
    return 0;
}
