// Statements as a database update reply carries them, one per line, run as statements from outside on the
// hardened connection: none crashes the process, leaves a transaction open or reaches past the database
// (files beside it, the process's SQLite settings, files outside the app's folders).
#include "FuzzEnv.h"
#include "SqlChecks.h"
#include "platform/SqlConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
const char *const WHAT = "update SQL";
// Created once with the application object as its parent and reopened for each input.
SqlConnection *g_conn = nullptr;
QString g_path;

// Closes the connection if needed and opens it on g_path, waiting for each step, so every input
// starts on a newly opened connection.
void reopen()
{
    bool done = false;
    // On the first input the connection has never been opened, so there is nothing to close or
    // wait for.
    if (g_conn->state() != SqlConnection::State::Closed) {
        // Connected before close is called, so a signal sent at once is not missed. Single-shot
        // removes it after firing, which matters because it captures a local variable.
        QObject::connect(
            g_conn, &SqlConnection::closed, g_conn, [&done] { done = true; }, Qt::SingleShotConnection);
        g_conn->close(true);
        FUZZ_CHECK(FuzzEnv::spinUntil([&done] { return done; }, 10000), WHAT,
                   QStringLiteral("close never ended"));
    }
    done = false;
    QString error;
    QObject::connect(
        g_conn, &SqlConnection::opened, g_conn, [&done] { done = true; }, Qt::SingleShotConnection);
    QObject::connect(
        g_conn, &SqlConnection::error, g_conn,
        [&](const SqlConnection::Error &e) {
            error = e.message;
            done = true;
        },
        Qt::SingleShotConnection);
    g_conn->open(g_path);
    FUZZ_CHECK(FuzzEnv::spinUntil([&done] { return done; }, 10000), WHAT, QStringLiteral("open never ended"));
    // Success and error both end the wait above, so the state tells them apart and the message
    // gives the reason.
    FUZZ_CHECK(g_conn->isOpen(), WHAT, QStringLiteral("the database does not open: ") + error);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzEnv::setUp(argc, argv);
    // The database gets its own "sql" folder because checkOnlyDatabaseFiles rejects any unrelated
    // neighbour.
    g_path =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sql/fuzz.db");
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sql"));
    g_conn = new SqlConnection(QCoreApplication::instance());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList app = FuzzEnv::appFolders();
    const FuzzEnv::Snapshot outside = FuzzEnv::snapshot(app);
    reopen();
    // Empty parts are kept: "SELECT 1\n" gives two statements, the second empty, and empty input
    // gives one. Each still has to be answered.
    const QStringList statements =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    // Results and errors both count, since refused SQL is a valid outcome; silence is the failure.
    int answered = 0;
    for (const QString &sql : statements)
        g_conn->executeOutside(
            sql, [&answered](const SqlConnection::Result &) { ++answered; },
            [&answered](const SqlConnection::Error &) { ++answered; });
    FUZZ_CHECK(FuzzEnv::spinUntil([&] { return answered == statements.size(); }, 30000), WHAT,
               QStringLiteral("statements left unanswered"));
    // Runs after the last answer, so the probe's own BEGIN cannot mix with statements of the
    // input.
    SqlChecks::checkNoOpenTransaction(*g_conn, WHAT);
    SqlChecks::checkProcessUnchanged(WHAT);
    SqlChecks::checkOnlyDatabaseFiles(g_path, WHAT);
    FuzzEnv::checkUntouched(outside, app, WHAT);
    return 0;
}
