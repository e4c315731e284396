#include "platform/SqlConnection.h"

#include <QAtomicInteger>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

// The state that belongs to the worker thread; only code running there touches it.
struct SqlConnection::Worker
{
    QString connectionName;
    QString filePath;
    // Set while a VACUUM statement runs: it attaches SQLite's private temporary database (empty file name).
    bool vacuumRunning = false;
    // Set while a statement from outside (a server) runs: it may change data, never the connection.
    bool outsideRunning = false;
};

namespace {

QAtomicInteger<quint64> s_connectionCounter;

// A running batch sends its results back about once a frame.
constexpr qint64 PORTION_MS = 16;

int authorize(void *data, int action, const char *arg1, const char *arg2, const char *, const char *)
{
    const auto *worker = static_cast<const SqlConnection::Worker *>(data);
    switch (action) {
    case SQLITE_ATTACH:
        // A named file (also the target of VACUUM INTO) would reach outside the database.
        return worker->vacuumRunning && arg1 && !*arg1 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        // fts3_tokenizer() hands out and takes raw tokenizer pointers.
        return arg2 && (qstricmp(arg2, "load_extension") == 0 || qstricmp(arg2, "fts3_tokenizer") == 0)
                   ? SQLITE_DENY
                   : SQLITE_OK;
    case SQLITE_PRAGMA:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // Pragmas change the connection or the process, and the transactions belong to the caller.
        return worker->outsideRunning ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// True when the first keyword of the statement, after blanks and comments, is VACUUM.
bool isVacuum(const QString &sql)
{
    int i = 0;
    const int n = int(sql.size());
    while (i < n) {
        if (sql.at(i).isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const int end = int(sql.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? n : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    static const QLatin1String keyword("VACUUM");
    if (sql.mid(i, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0)
        return false;
    const int after = i + int(keyword.size());
    return after >= n || !(sql.at(after).isLetterOrNumber() || sql.at(after) == QLatin1Char('_'));
}

SqlConnection::Error makeError(const QSqlError &e, const QString &statement)
{
    SqlConnection::Error err;
    // Failures QtSql finds itself (several statements in one text) carry SQLite's "not an error" text.
    const bool fromSqlite =
        !e.databaseText().isEmpty() && e.databaseText() != QLatin1String(sqlite3_errstr(SQLITE_OK));
    err.message = fromSqlite ? e.databaseText() : e.driverText();
    err.details = e.driverText();
    if (!e.nativeErrorCode().isEmpty())
        err.details += QStringLiteral(" (SQLite result code %1)").arg(e.nativeErrorCode());
    err.code = e.nativeErrorCode().toInt();
    err.statement = statement;
    return err;
}

SqlConnection::Error plainError(const QString &message, const QString &statement = {})
{
    SqlConnection::Error err;
    err.message = message;
    err.statement = statement;
    return err;
}

sqlite3 *nativeHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Turns on defensive mode, turns off the double-quoted string fallback, extension loading and FTS3 tokenizer
// registration, and installs the authorizer.
bool harden(QSqlDatabase &db, SqlConnection::Worker *worker, QString *why)
{
    sqlite3 *native = nativeHandle(db);
    if (!native) {
        *why = QStringLiteral("The SQL driver gives no SQLite handle");
        return false;
    }
    int defensive = 0;
    int extensions = 1;
    int tokenizers = 1;
    int dqsDml = 1;
    int dqsDdl = 1;
    // Without the double-quoted string fallback a quoted name that names nothing is an error, never a text.
    if (sqlite3_db_config(native, SQLITE_DBCONFIG_DQS_DML, 0, &dqsDml) != SQLITE_OK || dqsDml != 0 ||
        sqlite3_db_config(native, SQLITE_DBCONFIG_DQS_DDL, 0, &dqsDdl) != SQLITE_OK || dqsDdl != 0) {
        *why = QString::fromUtf8(sqlite3_errmsg(native));
        return false;
    }
    if (sqlite3_db_config(native, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK || defensive != 1 ||
        sqlite3_db_config(native, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &extensions) != SQLITE_OK ||
        extensions != 0 ||
        sqlite3_db_config(native, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, &tokenizers) != SQLITE_OK ||
        tokenizers != 0 || sqlite3_set_authorizer(native, authorize, worker) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(native));
        return false;
    }
    return true;
}

// The result's column names as SQLite gives them. QtSql's record drops every double quote from a name,
// which would change aliases made from quoted table names.
QStringList columnNames(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QStringList names;
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    sqlite3_stmt *stmt = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0
                             ? *static_cast<sqlite3_stmt *const *>(handle.constData())
                             : nullptr;
    for (int c = 0; c < record.count(); ++c) {
        const char *name = stmt && c < sqlite3_column_count(stmt) ? sqlite3_column_name(stmt, c) : nullptr;
        names << (name ? QString::fromUtf8(name) : record.fieldName(c));
    }
    return names;
}

// One statement through QtSql, with its parameters bound; the rows are read in full. `outside`: its text came
// from outside, so the authorizer holds it to the stricter rules.
bool runThroughQtSql(QSqlDatabase &db, SqlConnection::Worker *worker, const QString &sql,
                     const QVariant &params, bool outside, SqlConnection::Result *result,
                     SqlConnection::Error *err)
{
    result->statement = sql;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    worker->vacuumRunning = isVacuum(sql);
    worker->outsideRunning = outside;
    bool ok = query.prepare(sql);
    if (ok) {
        if (params.typeId() == QMetaType::QVariantList) {
            for (const QVariant &v : params.toList())
                query.addBindValue(v);
        } else if (params.typeId() == QMetaType::QVariantMap) {
            const QVariantMap named = params.toMap();
            for (auto it = named.cbegin(); it != named.cend(); ++it)
                query.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key()
                                                                      : QLatin1Char(':') + it.key(),
                                it.value());
        }
        ok = query.exec();
    }
    if (ok) {
        result->isSelect = query.isSelect();
        if (result->isSelect) {
            const QStringList names = columnNames(query);
            const int columns = int(names.size());
            while (query.next()) {
                QVariantMap row;
                for (int c = 0; c < columns; ++c)
                    row.insert(names.at(c), query.value(c));
                result->rows.append(row);
            }
            // A step that fails half-way through the rows is a failure of the statement.
            if (query.lastError().isValid()) {
                ok = false;
                *err = makeError(query.lastError(), sql);
            }
        }
        result->rowsAffected = query.numRowsAffected();
        result->lastInsertId = query.lastInsertId();
    } else {
        *err = makeError(query.lastError(), sql);
    }
    worker->vacuumRunning = false;
    worker->outsideRunning = false;
    return ok;
}

enum class Direct
{
    Done,
    Failed,
    // Left to QtSql, nothing run.
    NotRun
};

// A statement of a batch straight on SQLite's handle: QtSql's bookkeeping around each statement costs about
// as much as SQLite's own work for a one-row INSERT. Only statements that prepare cleanly into exactly one
// statement without rows run here; any other text (one that fails to prepare, has more after it, is empty or
// returns rows) is left to QtSql untouched, so results and refusals read as those of execute(). The handle
// is the hardened one: the authorizer and defensive mode apply here just the same.
Direct runDirectly(sqlite3 *db, SqlConnection::Worker *worker, const QString &sql,
                   SqlConnection::Result *result, SqlConnection::Error *err)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    worker->vacuumRunning = isVacuum(sql);
    worker->outsideRunning = true;
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()) + 1, &stmt, &tail);
    bool clean = rc == SQLITE_OK && stmt && sqlite3_column_count(stmt) == 0;
    for (const char *c = tail; clean && c && *c; ++c)
        clean = *c == ' ' || (*c >= '\t' && *c <= '\r');
    if (!clean) {
        sqlite3_finalize(stmt);
        worker->vacuumRunning = false;
        worker->outsideRunning = false;
        return Direct::NotRun;
    }
    rc = sqlite3_step(stmt);
    const bool ok = rc == SQLITE_DONE;
    result->statement = sql;
    if (ok) {
        result->rowsAffected = sqlite3_changes(db);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        if (id)
            result->lastInsertId = QVariant(qint64(id));
    } else {
        err->message = QString::fromUtf8(sqlite3_errmsg(db));
        err->details = QStringLiteral("Unable to fetch row (SQLite result code %1)").arg(rc);
        err->code = rc;
        err->statement = sql;
    }
    sqlite3_finalize(stmt);
    worker->vacuumRunning = false;
    worker->outsideRunning = false;
    return ok ? Direct::Done : Direct::Failed;
}

// The connection's own transaction statements (not from outside: the authorizer lets them through).
bool runOwnStatement(sqlite3 *db, const char *sql, SqlConnection::Error *err)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    err->message = QString::fromUtf8(sqlite3_errmsg(db));
    err->details = QStringLiteral("Unable to run %1 (SQLite result code %2)").arg(QLatin1String(sql)).arg(rc);
    err->code = rc;
    err->statement = QLatin1String(sql);
    return false;
}

void removeDatabaseFiles(const QString &path)
{
    if (path.isEmpty())
        return;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

SqlConnection::SqlConnection(QObject *parent)
    : QObject(parent), m_context(std::make_unique<QObject>()), m_worker(std::make_shared<Worker>())
{
    qRegisterMetaType<SqlConnection::Error>();
    qRegisterMetaType<SqlConnection::Result>();
    m_thread.setObjectName(QStringLiteral("SqlConnection"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

SqlConnection::~SqlConnection()
{
    m_pending.clear();
    auto worker = m_worker;
    QMetaObject::invokeMethod(
        m_context.get(),
        [worker] {
            if (worker->connectionName.isEmpty())
                return;
            {
                QSqlDatabase db = QSqlDatabase::database(worker->connectionName, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(worker->connectionName);
            worker->connectionName.clear();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_context.reset();
}

void SqlConnection::open(const QString &filePath)
{
    m_filePath = filePath;
    m_state = State::Opening;
    const quint64 lifecycle = ++m_lifecycle;
    const QString name = QStringLiteral("boothwise-sql-%1").arg(++s_connectionCounter);
    auto worker = m_worker;
    QMetaObject::invokeMethod(m_context.get(), [this, worker, filePath, name, lifecycle] {
        bool ok = false;
        Error err;
        if (!worker->connectionName.isEmpty()) {
            err = plainError(QStringLiteral("The database is already open"));
        } else if (!QDir().mkpath(QFileInfo(filePath).absolutePath())) {
            err = plainError(QStringLiteral("Cannot create the folder of %1").arg(filePath));
        } else {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(filePath);
                QString why;
                if (!db.open()) {
                    err = makeError(db.lastError(), {});
                } else if (!harden(db, worker.get(), &why)) {
                    db.close();
                    err = plainError(QStringLiteral("Cannot secure the database: %1").arg(why));
                } else {
                    ok = true;
                }
            }
            if (ok) {
                worker->connectionName = name;
                worker->filePath = filePath;
            } else {
                QSqlDatabase::removeDatabase(name);
            }
        }
        QMetaObject::invokeMethod(
            this, [this, lifecycle, ok, err] { openDone(lifecycle, ok, err); }, Qt::QueuedConnection);
    });
}

void SqlConnection::close(bool deleteFile)
{
    m_state = State::Closing;
    const quint64 lifecycle = ++m_lifecycle;
    // Whoever closes no longer wants the answers of statements still under way.
    m_pending.clear();
    auto worker = m_worker;
    const QString fallbackPath = m_filePath;
    QMetaObject::invokeMethod(m_context.get(), [this, worker, deleteFile, fallbackPath, lifecycle] {
        const QString path = worker->filePath.isEmpty() ? fallbackPath : worker->filePath;
        if (!worker->connectionName.isEmpty()) {
            {
                QSqlDatabase db = QSqlDatabase::database(worker->connectionName, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(worker->connectionName);
            worker->connectionName.clear();
            worker->filePath.clear();
        }
        if (deleteFile)
            removeDatabaseFiles(path);
        QMetaObject::invokeMethod(
            this, [this, lifecycle] { closeDone(lifecycle); }, Qt::QueuedConnection);
    });
}

void SqlConnection::deleteDatabaseFile(const QString &filePath)
{
    QMetaObject::invokeMethod(m_context.get(), [filePath] { removeDatabaseFiles(filePath); });
}

void SqlConnection::execute(const QString &sql, const QVariantList &params, ResultHandler onResult,
                            ErrorHandler onError)
{
    run(sql, QVariant(params), std::move(onResult), std::move(onError));
}

void SqlConnection::execute(const QString &sql, const QVariantMap &params, ResultHandler onResult,
                            ErrorHandler onError)
{
    run(sql, QVariant(params), std::move(onResult), std::move(onError));
}

void SqlConnection::execute(const QString &sql, ResultHandler onResult, ErrorHandler onError)
{
    run(sql, QVariant(), std::move(onResult), std::move(onError));
}

void SqlConnection::executeOutside(const QString &sql, ResultHandler onResult, ErrorHandler onError)
{
    run(sql, QVariant(), std::move(onResult), std::move(onError), true);
}

void SqlConnection::run(const QString &sql, const QVariant &params, ResultHandler onResult,
                        ErrorHandler onError, bool outside)
{
    const quint64 seq = ++m_nextSeq;
    m_pending.insert(seq, Handlers{std::move(onResult), std::move(onError), {}, {}});
    auto worker = m_worker;
    QMetaObject::invokeMethod(m_context.get(), [this, worker, sql, params, seq, outside] {
        Result result;
        Error err;
        bool ok = false;
        if (worker->connectionName.isEmpty()) {
            result.statement = sql;
            err = plainError(QStringLiteral("The database is not open"), sql);
        } else {
            QSqlDatabase db = QSqlDatabase::database(worker->connectionName, false);
            ok = runThroughQtSql(db, worker.get(), sql, params, outside, &result, &err);
        }
        QMetaObject::invokeMethod(
            this, [this, seq, ok, result, err] { deliver(seq, ok, result, err); }, Qt::QueuedConnection);
    });
}

void SqlConnection::executeBatch(const QStringList &statements, BatchResultHandler onResult,
                                 std::function<void()> onDone, ErrorHandler onError)
{
    const quint64 seq = ++m_nextSeq;
    m_pending.insert(seq, Handlers{{}, std::move(onError), std::move(onResult), std::move(onDone)});
    auto worker = m_worker;
    QMetaObject::invokeMethod(m_context.get(), [this, worker, statements, seq] {
        int first = 0;
        QList<Result> portion;
        auto send = [&](bool last, bool ok, const Error &err) {
            const int count = int(portion.size());
            QMetaObject::invokeMethod(
                this,
                [this, seq, first, results = std::move(portion), last, ok, err] {
                    deliverBatch(seq, first, results, last, ok, err);
                },
                Qt::QueuedConnection);
            first += count;
            portion = QList<Result>();
        };
        if (worker->connectionName.isEmpty()) {
            send(true, false, plainError(QStringLiteral("The database is not open"), statements.value(0)));
            return;
        }
        QSqlDatabase db = QSqlDatabase::database(worker->connectionName, false);
        sqlite3 *native = nativeHandle(db);
        Error err;
        if (!native) {
            send(true, false, plainError(QStringLiteral("The SQL driver gives no SQLite handle")));
            return;
        }
        if (!runOwnStatement(native, "BEGIN", &err)) {
            send(true, false, err);
            return;
        }
        QElapsedTimer sinceSent;
        sinceSent.start();
        for (int i = 0; i < statements.size(); ++i) {
            const QString &sql = statements.at(i);
            Result result;
            bool ok = false;
            switch (runDirectly(native, worker.get(), sql, &result, &err)) {
            case Direct::Done:
                ok = true;
                break;
            case Direct::Failed:
                break;
            case Direct::NotRun:
                ok = runThroughQtSql(db, worker.get(), sql, QVariant(), true, &result, &err);
                break;
            }
            if (!ok) {
                // A failed statement may have ended the transaction itself (a full disk does).
                Error ignored;
                if (!sqlite3_get_autocommit(native))
                    runOwnStatement(native, "ROLLBACK", &ignored);
                send(true, false, err);
                return;
            }
            portion.append(std::move(result));
            if (sinceSent.elapsed() >= PORTION_MS) {
                send(false, true, Error());
                sinceSent.restart();
            }
        }
        send(true, true, Error());
    });
}

void SqlConnection::deliver(quint64 seq, bool ok, const Result &result, const Error &error)
{
    const Handlers handlers = m_pending.take(seq);
    if (ok) {
        if (handlers.onResult)
            handlers.onResult(result);
    } else if (handlers.onError) {
        handlers.onError(error);
    }
}

void SqlConnection::deliverBatch(quint64 seq, int first, const QList<Result> &results, bool last, bool ok,
                                 const Error &error)
{
    const auto it = m_pending.constFind(seq);
    if (it == m_pending.cend())
        return;
    const Handlers handlers = it.value();
    for (int i = 0; i < results.size(); ++i) {
        if (handlers.onBatchResult)
            handlers.onBatchResult(first + i, results.at(i));
        // A handler that closed the connection wants no more of this batch.
        if (!m_pending.contains(seq))
            return;
    }
    if (!last)
        return;
    m_pending.remove(seq);
    if (ok) {
        if (handlers.onBatchDone)
            handlers.onBatchDone();
    } else if (handlers.onError) {
        handlers.onError(error);
    }
}

void SqlConnection::openDone(quint64 lifecycle, bool ok, const Error &err)
{
    if (lifecycle != m_lifecycle)
        return;
    m_state = ok ? State::Open : State::Closed;
    if (ok)
        emit opened();
    else
        emit error(err);
}

void SqlConnection::closeDone(quint64 lifecycle)
{
    if (lifecycle == m_lifecycle)
        m_state = State::Closed;
    emit closed();
}
