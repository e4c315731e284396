// Times the start-up as whole processes: the app, started on a configured store with 1,000 lead references,
// until its first screen has been painted (BOOTHWISE_EXIT_AFTER_FIRST_PAINT=1), against a bare Qt Widgets
// window of the same size (bare_window), spawned alternately, median of the runs; and the peak memory of
// each child (ru_maxrss). Offscreen, in a temporary HOME, so no user data is touched.
#include "BenchUtil.h"
#include "Model.h"
#include "controller/StorageController.h"
#include "platform/MemoryProtectedStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves the declaration of this variable to the program.
extern char **environ;

namespace {
// One finished child. `ok` stays false when it could not be started or waited for, and the figures
// then stay 0.
struct Run
{
    double ms = 0;
    double peakMB = 0;
    bool ok = false;
};

// Starts the program and blocks until it has ended, so the time covers the whole life of the
// process, its exit included.
Run spawnAndWait(const QStringList &command, const QByteArrayList &env)
{
    std::vector<QByteArray> args;
    for (const QString &a : command)
        args.push_back(a.toLocal8Bit());
    // `args` owns the bytes and `argv` holds pointers into them, so the pointers are taken once
    // `args` is complete. posix_spawn expects a null pointer at the end.
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // A copy of its own, because posix_spawn takes writable char pointers and `env` is const.
    QByteArrayList envCopy = env;
    std::vector<char *> envp;
    for (QByteArray &e : envCopy)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output goes to /dev/null, which keeps it out of the figures printed here. This
    // process keeps its own streams.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    // argv[0] has to be a path, as posix_spawn does not search PATH. `envp` replaces the whole
    // environment of the child. An error comes back as the return value, not in errno.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return r;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child. getrusage(RUSAGE_CHILDREN) would give the largest
    // peak among the children so far, so the bare window would show the app's memory.
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.ms = Bench::elapsedMs(t);
    // Linux reports ru_maxrss in kilobytes: 204800 becomes 200 MB.
    r.peakMB = double(usage.ru_maxrss) / 1024.0;
    // The exit status has a meaning only after a normal exit, so a child ended by a signal is
    // ruled out first.
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    QCoreApplication app(argc, argv);

    // The app's own store, where the spawned app reads it: $XDG_DATA_HOME/Boothwise.
    const QString childHome = home.filePath(QStringLiteral("child"));
    const QString dataHome = childHome + QStringLiteral("/.local/share");
    const QString storeFolder = dataHome + QStringLiteral("/Boothwise");
    QDir().mkpath(storeFolder);

    // A configured device with 1,000 lead references (no lead open, no secrets to read).
    MemoryProtectedStorage secrets;
    StorageController &storage = StorageController::getInstance();
    storage.setProtectedStorage(&secrets);
    Model &model = Model::getInstance();
    // Has to come before the saves below, so that they write into the folder the spawned app will
    // read.
    storage.reopenStore(storeFolder);
    model.sheets->setItems({XmlElement::parse(QByteArray("<sheet><id>1</id><name/></sheet>"))});
    model.layout = XmlElement::parse(QByteArray("<layout><page><type>home</type></page></layout>"));
    storage.saveConfig();
    QList<LeadReference> refs;
    for (int i = 0; i < 1000; ++i)
        refs.append(Bench::sampleLeadReference(i, storeFolder + QStringLiteral("/leads")));
    model.leads->setItems(refs);
    // -1 selects no reference, so the stored state has no open lead.
    model.setLeadSelected(-1);
    if (!storage.saveStatus()) {
        std::fprintf(stderr, "cannot write the store\n");
        return 1;
    }

    QByteArrayList env;
    // Drops the variables that are set anew below. With two entries of one name, a lookup could
    // still find the user's value. The session bus address is dropped without a replacement.
    for (char **e = environ; *e; ++e) {
        const QByteArray kv(*e);
        if (!kv.startsWith("HOME=") && !kv.startsWith("XDG_") && !kv.startsWith("QT_QPA_PLATFORM=") &&
            !kv.startsWith("DBUS_SESSION_BUS_ADDRESS="))
            env.append(kv);
    }
    env << "HOME=" + QFile::encodeName(childHome) << "XDG_DATA_HOME=" + QFile::encodeName(dataHome)
        << "XDG_CONFIG_HOME=" + QFile::encodeName(childHome + QStringLiteral("/.config"))
        << "XDG_RUNTIME_DIR=" + QFile::encodeName(childHome) << "QT_QPA_PLATFORM=offscreen"
        << "BOOTHWISE_EXIT_AFTER_FIRST_PAINT=1";

    // Both paths are macros from the build and have to be string literals for QStringLiteral. The
    // size is the same in both commands, so the windows are comparable.
    const QStringList appCommand{QStringLiteral(APP_PATH), QStringLiteral("--stage"),
                                 QStringLiteral("2048x1536"), QStringLiteral("--dpi"), QStringLiteral("264")};
    const QStringList bareCommand{QStringLiteral(BARE_WINDOW_PATH), QStringLiteral("2048x1536")};

    const int runs = 11;
    QList<double> appMs, bareMs, appMB, bareMB;
    // One of each first, so both start from warm caches.
    spawnAndWait(appCommand, env);
    spawnAndWait(bareCommand, env);
    for (int i = 0; i < runs; ++i) {
        const Run a = spawnAndWait(appCommand, env);
        const Run b = spawnAndWait(bareCommand, env);
        // One failed child ends the benchmark, so its zeros cannot enter the medians.
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "a child failed (app %d, bare window %d)\n", a.ok, b.ok);
            return 1;
        }
        appMs.append(a.ms);
        bareMs.append(b.ms);
        appMB.append(a.peakMB);
        bareMB.append(b.peakMB);
    }
    // The bare window stands for what Qt itself costs. With 180 ms for the app and 100 ms for the
    // window the ratio is 1.80, right at the goal. The exit code does not depend on the goals.
    const double a = Bench::median(appMs), b = Bench::median(bareMs);
    const double am = Bench::median(appMB), bm = Bench::median(bareMB);
    std::printf("app to its first screen painted %.1f ms, %.1f MB peak; bare window %.1f ms, %.1f MB peak\n",
                a, am, b, bm);
    std::printf("RESULT startup_1000 %.1f ms ratio %.2f goal <= 1.8\n", a, a / b);
    std::printf("RESULT startup_1000_peak_memory %.1f MB ratio %.2f goal <= 1.4\n", am, am / bm);
    return 0;
}
