/*
 * Each check aborts through FUZZ_CHECK at the first breach and otherwise returns quietly, so a
 * target can call them in a row once its statements are answered. The transaction check asks the
 * connection itself and spins the event loop for the reply. The other two read SQLite's global
 * pointers and the folder listing directly.
 */
#include "SqlChecks.h"

#include "FuzzEnv.h"
#include "platform/SqlConnection.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace SqlChecks {

// The macro builds its message after the condition has failed, so fromUtf8 gets a non-null pointer
// here.
void checkProcessUnchanged(const char *what)
{
    // Process-wide settings a statement must not reach (PRAGMA temp_store_directory, data_store_directory).
    FUZZ_CHECK(sqlite3_temp_directory == nullptr, what,
               QStringLiteral("SQLite's temporary folder was set to ") +
                   QString::fromUtf8(sqlite3_temp_directory));
    FUZZ_CHECK(sqlite3_data_directory == nullptr, what,
               QStringLiteral("SQLite's data folder was set to ") +
                   QString::fromUtf8(sqlite3_data_directory));
}

// The database needs a folder of its own: for "fuzz.db", even an unrelated "notes.txt" beside it
// aborts.
void checkOnlyDatabaseFiles(const QString &databasePath, const char *what)
{
    const QFileInfo db(databasePath);
    const QString name = db.fileName();
    const QStringList allowed{name, name + QStringLiteral("-journal"), name + QStringLiteral("-wal"),
                              name + QStringLiteral("-shm")};
    for (const QString &entry :
         QDir(db.absolutePath())
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        FUZZ_CHECK(allowed.contains(entry), what,
                   QStringLiteral("a file appeared beside the database: ") + entry);
}

// SQLite refuses a nested BEGIN, and that error text reveals a transaction left open. Any other
// error means BEGIN opened nothing, so there is nothing to roll back.
void checkNoOpenTransaction(SqlConnection &connection, const char *what)
{
    bool done = false;
    QString error;
    connection.execute(
        QStringLiteral("BEGIN"), [&done](const SqlConnection::Result &) { done = true; },
        [&](const SqlConnection::Error &e) {
            error = e.message;
            done = true;
        });
    FUZZ_CHECK(FuzzEnv::spinUntil([&done] { return done; }, 10000), what,
               QStringLiteral("BEGIN never answered"));
    FUZZ_CHECK(!error.contains(QLatin1String("within a transaction")), what,
               QStringLiteral("the connection was left inside a transaction"));
    if (!error.isEmpty())
        return;
    // Still true from BEGIN, the flag would end the second wait at once, before ROLLBACK was
    // answered.
    done = false;
    connection.execute(
        QStringLiteral("ROLLBACK"), [&done](const SqlConnection::Result &) { done = true; },
        [&done](const SqlConnection::Error &) { done = true; });
    FuzzEnv::spinUntil([&done] { return done; }, 10000);
}

} // namespace SqlChecks
