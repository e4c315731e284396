/*
 * Gives fuzz runs a throwaway home directory and checks what an input did to it. setUp() has to
 * come first: it points the environment into a temporary root, plants sentinel files and creates
 * the application and the fake network that later calls use. A caller takes a snapshot() before an
 * input and passes it to checkUntouched() afterwards, which compares it with a fresh one. Both
 * that check and checkOnlyHttpRequests() end in fail(), which aborts the process.
 */
#include "FuzzEnv.h"

#include "Model.h"
#include "controller/StorageController.h"
#include "platform/Http.h"
#include "platform/MemoryProtectedStorage.h"
#include "support/FakeNetwork.h"
#include "utils/Logger.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {
QString g_root;
// Removes the directory when destroyed at a normal exit; abort() runs no destructors, so after a
// finding the directory stays on disk.
std::unique_ptr<QTemporaryDir> g_dir;
QApplication *g_app = nullptr;
FakeNetwork *g_net = nullptr;

bool isUnder(const QString &path, const QStringList &folders)
{
    // The added slash keeps a sibling out: "/a/bc" is not under "/a/b".
    for (const QString &f : folders)
        if (path == f || path.startsWith(f + u'/'))
            return true;
    return false;
}
} // namespace

namespace FuzzEnv {

void setUp(int *argc, char ***argv)
{
    // Has to be set before the QApplication is constructed, which picks its platform plugin then;
    // "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own diagnostics would drown libFuzzer's status lines.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // Created before TMPDIR is redirected below, since QDir::tempPath() follows that variable and
    // the root would otherwise be sought inside itself.
    g_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/boothwise-fuzz-XXXXXX"));
    g_root = g_dir->path();
    const QString h = g_root + QStringLiteral("/home");
    QDir().mkpath(h);
    qputenv("HOME", h.toUtf8());
    qputenv("XDG_DATA_HOME", (h + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (h + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (h + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (h + QStringLiteral("/Documents")).toUtf8());
    qputenv("TMPDIR", (g_root + QStringLiteral("/tmp")).toUtf8());
    QDir().mkpath(g_root + QStringLiteral("/tmp"));
    QStandardPaths::setTestModeEnabled(true);

    // What must survive every input: files beside the app's folders and outside HOME.
    writeFile(g_root + QStringLiteral("/sentinel/keep.txt"), "outside the app\n");
    writeFile(g_root + QStringLiteral("/sentinel/leads/1.xml"), "<lead/>\n");
    writeFile(h + QStringLiteral("/keep.txt"), "home\n");
    writeFile(h + QStringLiteral("/Documents/keep.txt"), "documents\n");

    // QApplication keeps references to these for its whole life, so they are static; the fuzzer's
    // own arguments are not passed on.
    static int s_argc = 1;
    static char s_name[] = "fuzz";
    static char *s_argv[] = {s_name, nullptr};
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    g_app = new QApplication(s_argc, s_argv);
    // The application name is part of the standard app locations, so it must be set before
    // appFolders() is asked for them.
    QCoreApplication::setApplicationName(QStringLiteral("Boothwise"));
    Logger::getInstance().init();
    for (const QString &f : appFolders())
        QDir().mkpath(f);
    g_net = new FakeNetwork(g_app);
    Http::getInstance().setManager(g_net);
}

void setUpApp()
{
    // Static because only its address is handed over; an ordinary local would be gone once this
    // function returns.
    static MemoryProtectedStorage secrets;
    Model &m = Model::getInstance();
    m.init();
    m.initFolders();
    m.appVersion = QStringLiteral("2.0.0");
    StorageController::getInstance().setProtectedStorage(&secrets);
    StorageController::getInstance().reopenStore();
}

QString root()
{
    return g_root;
}

QString home()
{
    return g_root + QStringLiteral("/home");
}

FakeNetwork &network()
{
    return *g_net;
}

// The places where writes are allowed, as cleaned paths because isUnder() compares plain text. The
// answer depends on the environment, test mode and application name that setUp() sets.
QStringList appFolders()
{
    QStringList out;
    for (auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
                          QStandardPaths::CacheLocation, QStandardPaths::AppConfigLocation})
        out << QDir::cleanPath(QStandardPaths::writableLocation(location));
    out << QDir::cleanPath(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                               .filePath(QStringLiteral("Boothwise")));
    // Qt's temporary files (QSaveFile, QTemporaryFile) and the content cache's wipes beside its folder.
    out << g_root + QStringLiteral("/tmp");
    // Some locations coincide, as AppDataLocation and AppLocalDataLocation do on Linux.
    out.removeDuplicates();
    return out;
}

// Maps each path below the root, apart from `folders` and the skipped cache leftovers, to "dir" or
// to a hash of its content. An edit that keeps the size therefore shows, while a changed time or
// permission does not.
Snapshot snapshot(const QStringList &folders)
{
    Snapshot out;
    QDirIterator it(g_root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        if (isUnder(path, folders))
            continue;
        // A folder the content cache renames for deletion lies beside its folder and goes away by itself.
        if (QFileInfo(path).fileName().startsWith(QLatin1String("Boothwise.deleting-")) ||
            path.contains(QLatin1String("/Boothwise.deleting-")))
            continue;
        const QFileInfo info = it.fileInfo();
        // A link to a folder is not recorded as a folder; it goes on to the entry below, where its
        // target counts.
        if (info.isDir() && !info.isSymLink()) {
            out.insert(path, "dir");
            continue;
        }
        // Reading a link hashes the content it leads to, so the target path is added to reveal a
        // link moved between equal files. What cannot be opened hashes like an empty file.
        out.insert(path, QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex() +
                             (info.isSymLink() ? " link " + info.symLinkTarget().toUtf8() : QByteArray()));
    }
    return out;
}

// `folders` must be the list used for `before`; with another one, untouched files would appear as
// created or removed.
void checkUntouched(const Snapshot &before, const QStringList &folders, const char *what)
{
    const Snapshot after = snapshot(folders);
    if (after == before)
        return;
    QString report;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            report += QStringLiteral("\n  removed ") + it.key();
        else if (after.value(it.key()) != it.value())
            report += QStringLiteral("\n  changed ") + it.key();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            report += QStringLiteral("\n  created ") + it.key();
    fail(what, QStringLiteral("a file outside the app's folders was touched:") + report);
}

void checkOnlyHttpRequests(const char *what)
{
    for (const FakeRequest &r : g_net->requests) {
        const QString scheme = r.url().scheme().toLower();
        // A URL without a scheme fails here as well.
        if (scheme != u"http" && scheme != u"https")
            fail(what, QStringLiteral("a request that is not http(s): ") + r.url().toString());
    }
}

// The condition is tested before the clock, so work already done gives true even with a limit of
// 0. The limit is not exact, since a handler that has started runs to its end.
bool spinUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents() leaves deferred deletions waiting, so objects given to deleteLater()
        // would pile up without this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void spin(int ms)
{
    // The condition never holds, so this runs until the time is up and the false result is
    // expected.
    spinUntil([] { return false; }, ms);
}

void fail(const char *what, const QString &message)
{
    std::fprintf(stderr, "\n==== FUZZ FINDING in %s: %s\n", what, qPrintable(message));
    std::fflush(stderr);
    // libFuzzer treats the abort as a crash and saves the input that led to it.
    std::abort();
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Cuts at each separator line until maxParts is reached; the last part keeps the rest, separators
// included. With maxParts 2, "a\n----\nb\n----\nc" gives "a" and "b\n----\nc". There is at least
// one part, even for empty input.
QList<QByteArray> split(const uint8_t *data, size_t size, int maxParts)
{
    // Wraps the caller's buffer without copying. Without a separator the single part still shares
    // that buffer, so the parts must not outlive `data`.
    const QByteArray all = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (parts.size() < maxParts - 1) {
        const qsizetype at = all.indexOf("\n----\n", from);
        if (at < 0)
            break;
        parts.append(all.mid(from, at - from));
        // Steps over the six bytes of the separator.
        from = at + 6;
    }
    parts.append(all.mid(from));
    return parts;
}

} // namespace FuzzEnv
