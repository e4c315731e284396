// Mirrors 200 content files of 1 MB from the stand-in server with ContentController and compares the
// throughput with curl fetching the same files from the same server in one run (one process, one connection).
//
//   bench_mirror [rounds]      (default 3; the best round of each side counts)
//
// Prints both throughputs and their ratio (app / curl). The app's time runs from getContent until the last
// file's record is stored; the whole update (catalogue, the 0.5 s pause before the assets, the final popup)
// is printed beside it.
#include "BenchUtil.h"
#include "Model.h"
#include "controller/ContentController.h"
#include "controller/StorageController.h"
#include "platform/MemoryProtectedStorage.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"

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

double curlRun(const QString &base, const QStringList &names, const QString &outDir)
{
    QDir(outDir).removeRecursively();
    QDir().mkpath(outDir);
    QStringList args{QStringLiteral("-s"), QStringLiteral("--fail")};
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

// Returns the seconds until the last record was stored; `whole` gets the seconds of the whole update.
double appRun(double *whole)
{
    Model &m = Model::getInstance();
    ContentController &cc = ContentController::getInstance();
    m.localFiles.clear();
    QDir(m.contentDirectory).removeRecursively();
    QDir().mkpath(m.contentDirectory);

    QElapsedTimer clock;
    double filesDone = -1;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (filesDone < 0 && m.localFiles.size() == FILES)
            filesDone = Bench::elapsedSeconds(clock);
        if (!cc.isUpdating())
            loop.quit();
    });
    ::sync();
    clock.start();
    cc.getContent();
    poll.start(1);
    loop.exec();
    *whole = Bench::elapsedSeconds(clock);
    if (cc.hadErrors || m.localFiles.size() != FILES) {
        std::fprintf(stderr, "the update failed (%lld of %d files)\n",
                     static_cast<long long>(m.localFiles.size()), FILES);
        return -1;
    }
    return filesDone;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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

    const QString curlDir = QDir(TestEnv::home()).filePath(QStringLiteral("curl-out"));
    // Warm-up: the server's files in the page cache, the server's digests computed.
    if (curlRun(server.baseUrl(), names, curlDir) < 0)
        return 1;

    double bestCurl = 1e9;
    double bestApp = 1e9;
    double bestWhole = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const double c = curlRun(server.baseUrl(), names, curlDir);
        double whole = 0;
        const double a = appRun(&whole);
        if (c < 0 || a < 0)
            return 1;
        std::printf("round %d: curl %.3f s, app %.3f s (whole update %.3f s)\n", r + 1, c, a, whole);
        bestCurl = std::min(bestCurl, c);
        bestApp = std::min(bestApp, a);
        bestWhole = std::min(bestWhole, whole);
    }
    const double megabytes = double(FILES) * FILE_SIZE / 1e6;
    std::printf("files: %d x %lld bytes\n", FILES, static_cast<long long>(FILE_SIZE));
    std::printf("curl: %.1f MB/s\n", megabytes / bestCurl);
    std::printf("app:  %.1f MB/s (whole update %.1f MB/s)\n", megabytes / bestApp, megabytes / bestWhole);
    std::printf("ratio app/curl: %.2f\n", bestCurl / bestApp);
    server.stop();
    return 0;
}
