#pragma once

#include <QString>

class SqlConnection;

// Checks after server SQL ran on a connection: the process's SQLite state is as before, the database folder
// holds only the database and its journals, and the connection is not left inside a transaction.
namespace SqlChecks {
void checkProcessUnchanged(const char *what);
void checkOnlyDatabaseFiles(const QString &databasePath, const char *what);
void checkNoOpenTransaction(SqlConnection &connection, const char *what);
} // namespace SqlChecks
