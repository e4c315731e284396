#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

// An SQLite database file behind QtSql, driven from the event thread. Every call is carried out on the
// connection's one worker thread in the order it was made; each statement reports either its result or its
// error, on the event thread, in the order the statements were started.
//
// A batch runs a whole list of statements in one task of the worker, inside one transaction, and reports
// their results in portions; that spares each statement its own pair of queued events and thread wake-ups.
//
// Statements that come from a server run here, so the connection refuses ATTACH and DETACH (only the private
// temporary database of a plain VACUUM may be attached), VACUUM INTO a file, extension loading and
// fts3_tokenizer(), and keeps SQLite's defensive mode on.
class SqlConnection : public QObject
{
    Q_OBJECT
public:
    struct Error
    {
        // SQLite's own message ("no such table: x", "not authorized").
        QString message;
        // What QtSql was doing when it failed, with SQLite's result code.
        QString details;
        // The statement text; empty for a failure of the connection itself.
        QString statement;
        int code = 0;
    };

    struct Result
    {
        QString statement;
        // One map per row, keyed by column name or alias; empty for statements that return no rows.
        QList<QVariantMap> rows;
        bool isSelect = false;
        int rowsAffected = -1;
        QVariant lastInsertId;
    };

    enum class State
    {
        Closed,
        Opening,
        Open,
        Closing
    };

    using ResultHandler = std::function<void(const SqlConnection::Result &)>;
    using ErrorHandler = std::function<void(const SqlConnection::Error &)>;
    // The result of the statement at `index` of a batch.
    using BatchResultHandler = std::function<void(int index, const SqlConnection::Result &)>;
    // What the worker thread keeps (defined in the source; only code running on the worker touches it).
    struct Worker;

    explicit SqlConnection(QObject *parent = nullptr);
    // Waits for the statement under way, closes the database and stops the worker.
    ~SqlConnection() override;

    // Opens the file, creating it and its missing parent folders. opened() or error() follows.
    void open(const QString &filePath);
    // Closes the database; closed() follows. Statements started earlier still run, but their handlers are
    // dropped. With deleteFile, the database file and its journals are deleted before closed() is sent.
    void close(bool deleteFile = false);
    // Deletes a database file and its journals on the worker, after everything started before.
    void deleteDatabaseFile(const QString &filePath);

    // Runs one statement with positional (`?`) or named (`:name`) parameters bound. Exactly one of the
    // handlers runs later on the event thread. A statement on a closed connection fails with an error.
    void execute(const QString &sql, const QVariantList &params, ResultHandler onResult,
                 ErrorHandler onError);
    void execute(const QString &sql, const QVariantMap &params, ResultHandler onResult, ErrorHandler onError);
    void execute(const QString &sql, ResultHandler onResult, ErrorHandler onError);
    // Runs one statement whose text came from outside (a server). Besides what every statement is refused,
    // it may run no pragma and no transaction statement (BEGIN, COMMIT, ROLLBACK, END, SAVEPOINT, RELEASE).
    void executeOutside(const QString &sql, ResultHandler onResult, ErrorHandler onError);

    // Runs the statements in order, each text on its own and under the rules of executeOutside() (their
    // texts come from a server; the transaction is the batch's), in one transaction that the batch begins
    // first. The results come back on the event thread in statement
    // order, in portions while the batch runs (about one portion a frame), and before the report of any
    // call made later. The first statement that fails ends the batch: the transaction is rolled back, the
    // statements after it are not run, and onError follows the results of the statements before it. When
    // all of them succeeded, onDone follows the last result and the transaction is still open: the caller
    // ends it with COMMIT or ROLLBACK, so it can check the last results (a row count) first.
    void executeBatch(const QStringList &statements, BatchResultHandler onResult,
                      std::function<void()> onDone, ErrorHandler onError);

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    QString filePath() const { return m_filePath; }

signals:
    void opened();
    // The connection itself failed (opening or hardening the file).
    void error(const SqlConnection::Error &error);
    void closed();

private:
    struct Handlers
    {
        ResultHandler onResult;
        ErrorHandler onError;
        // Batches only.
        BatchResultHandler onBatchResult;
        std::function<void()> onBatchDone;
    };

    void run(const QString &sql, const QVariant &params, ResultHandler onResult, ErrorHandler onError,
             bool outside = false);
    void deliver(quint64 seq, bool ok, const Result &result, const Error &error);
    // One portion of a batch's results, the first of them for the statement at `first`; `last` marks the
    // batch's final portion, which ends in success (`ok`) or in `error`.
    void deliverBatch(quint64 seq, int first, const QList<Result> &results, bool last, bool ok,
                      const Error &error);
    void openDone(quint64 lifecycle, bool ok, const Error &error);
    void closeDone(quint64 lifecycle);

    QThread m_thread;
    // Lives in m_thread: the context of every call carried out there.
    std::unique_ptr<QObject> m_context;
    std::shared_ptr<Worker> m_worker;
    QHash<quint64, Handlers> m_pending;
    quint64 m_nextSeq = 0;
    // Counts open/close calls, so that a late report of an earlier one does not change the state.
    quint64 m_lifecycle = 0;
    State m_state = State::Closed;
    QString m_filePath;
};

Q_DECLARE_METATYPE(SqlConnection::Error)
Q_DECLARE_METATYPE(SqlConnection::Result)
