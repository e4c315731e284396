/*
 * Drives SqlConnection against real SQLite files in a temporary folder and checks what reaches its
 * handlers and signals. The connection reports asynchronously, so run(), runOutside() and
 * runBatch() start the work, gather the report through handlers that capture a local by reference,
 * and turn the event loop until the report is in. Before each test, init() removes the old
 * database file, opens a new connection and creates an empty table t; cleanup() drops the
 * connection again. Tests about order, closing or late reports skip the helpers and pass their own
 * handlers, since they need several calls under way at once.
 */
#include "platform/SqlConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

namespace {

// What one statement reported. `done` with `ok` means `result` is filled; `done` without `ok`
// means `error` is filled; neither flag set means that no report came within the wait.
struct Outcome
{
    bool done = false;
    bool ok = false;
    SqlConnection::Result result;
    SqlConnection::Error error;
};

// Spins a real event loop until `done` holds: QTRY_* sleeps between its looks, which makes suites of many
// short statements crawl. The time limit only bounds a hang.
bool waitFor(const std::function<bool()> &done, int limitMs = 120000)
{
    // A monotonic clock, so a change of the system time cannot shorten or stretch the limit.
    QElapsedTimer clock;
    clock.start();
    // The condition is looked at before the first pass, so a report delivered during the call
    // itself costs no turn of the loop. Handlers queued to this thread run inside processEvents(),
    // which is what makes `done` change.
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // Asks once more instead of returning true: the loop also ends on the time limit, and a
    // condition met in the very last pass still counts.
    return done();
}

// Runs one statement and waits for its report (no time limit of interest: the wait only bounds a hang).
Outcome run(SqlConnection &conn, const QString &sql, const QVariant &params = {})
{
    // The handlers write here by reference, so this function must stay on the stack until the
    // report has arrived.
    Outcome out;
    auto onResult = [&out](const SqlConnection::Result &r) {
        out.done = true;
        out.ok = true;
        out.result = r;
    };
    auto onError = [&out](const SqlConnection::Error &e) {
        out.done = true;
        out.error = e;
    };
    // The type held by `params` picks the overload: a list binds by position, a map by name, and
    // the default invalid QVariant runs the statement without parameters. An empty list or map
    // still goes to its binding overload.
    if (params.typeId() == QMetaType::QVariantList)
        conn.execute(sql, params.toList(), onResult, onError);
    else if (params.typeId() == QMetaType::QVariantMap)
        conn.execute(sql, params.toMap(), onResult, onError);
    else
        conn.execute(sql, onResult, onError);
    // QVERIFY contains a bare `return;`, which does not compile in a function that returns a
    // value, hence the void lambda called on the spot. On a timeout the test is marked as failed,
    // and the helper still returns `out` with `done` false.
    [&] { QVERIFY(waitFor([&] { return out.done; })); }();
    return out;
}

// The same for a statement whose text came from a server.
Outcome runOutside(SqlConnection &conn, const QString &sql)
{
    Outcome out;
    conn.executeOutside(
        sql,
        [&out](const SqlConnection::Result &r) {
            out.done = true;
            out.ok = true;
            out.result = r;
        },
        [&out](const SqlConnection::Error &e) {
            out.done = true;
            out.error = e;
        });
    [&] { QVERIFY(waitFor([&] { return out.done; })); }();
    return out;
}

// What a batch reported. The n-th entries of `indices`, `results` and `threads` belong to the same
// result callback.
struct BatchOutcome
{
    // Set by both ending handlers, so one wait covers success and failure; `done` and `failed`
    // then tell which of the two it was.
    bool finished = false;
    // Set by the success handler alone. A batch that has succeeded leaves its transaction open, so
    // a test that sees this has to send COMMIT or ROLLBACK itself.
    bool done = false;
    QList<int> indices;
    QList<SqlConnection::Result> results;
    // The thread each result callback ran on, recorded inside the callback because it cannot be
    // found out afterwards.
    QList<QThread *> threads;
    SqlConnection::Error error;
    bool failed = false;
};

// Runs one batch and waits until it has ended.
BatchOutcome runBatch(SqlConnection &conn, const QStringList &statements)
{
    // Result callbacks append here one at a time, and the wait ends at the final callback, so what
    // was reported before a failure is kept beside the error.
    BatchOutcome out;
    conn.executeBatch(
        statements,
        [&out](int index, const SqlConnection::Result &r) {
            out.indices << index;
            out.results << r;
            out.threads << QThread::currentThread();
        },
        [&out] {
            out.finished = true;
            out.done = true;
        },
        [&out](const SqlConnection::Error &e) {
            out.finished = true;
            out.failed = true;
            out.error = e;
        });
    [&] { QVERIFY(waitFor([&] { return out.finished; })); }();
    return out;
}

// Builds `count` inserts with ids from `from` upwards. The first arg() fills the table name, the
// second fills both places of %2: ("t", 1, 2) gives VALUES (1, 'row 1') and VALUES (2, 'row 2').
// The ids are explicit, so running the same list twice without a rollback breaks the primary key.
QStringList insertsInto(const QString &table, int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out << QStringLiteral("INSERT INTO %1 (id, name) VALUES (%2, 'row %2')").arg(table).arg(i);
    return out;
}

} // namespace

// QtTest runs the private slots as tests in the order of declaration. A slot whose name ends in
// _data supplies the rows for the slot without that ending, which then runs once for each row;
// initTestCase(), init() and cleanup() are hooks, not tests.
class TestSqlConnection : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents on destruction. It is declared before m_conn, and members are
    // destroyed in reverse order, so a connection still held is gone before its folder is.
    QTemporaryDir m_dir;
    std::unique_ptr<SqlConnection> m_conn;
    // The two nested folders do not exist when the run starts, so the first open has to create
    // them. Later tests find the folders in place and only lack the file.
    QString dbPath() const { return m_dir.filePath(QStringLiteral("nested/db/db.db")); }

    // Replaces the current connection by a new one on dbPath() without touching the file: init()
    // removes the file first to start empty, while a test may call this alone to look at what an
    // earlier connection left on disk.
    void openFresh()
    {
        m_conn = std::make_unique<SqlConnection>();
        // Created before open() so that the signal is recorded whenever it comes.
        QSignalSpy opened(m_conn.get(), &SqlConnection::opened);
        m_conn->open(dbPath());
        QVERIFY(opened.wait(60000));
        QVERIFY(m_conn->isOpen());
    }

private slots:
    void initTestCase()
    {
        // Points QStandardPaths at test locations, so that code asking it for a folder does not
        // land in the user's real data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // Runs before each row of a data-driven test too, so rows share neither data nor connection
    // settings: a writable_schema switched on in one row is off again in the next.
    void init()
    {
        QFile::remove(dbPath());
        openFresh();
        QVERIFY(run(*m_conn, QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)")).ok);
    }

    // Destroying the connection here lets go of the file before the next init() removes it; some
    // platforms refuse to delete a file that is still open.
    void cleanup() { m_conn.reset(); }

    void open_createsMissingFoldersAndFile() { QVERIFY(QFile::exists(dbPath())); }

    // A separate connection is used because m_conn is already open. The temporary folder exists
    // but is no database file, so the open has to end in error() with the state back at Closed,
    // and opened() must not be emitted.
    void open_failsOnFolderInsteadOfFile()
    {
        SqlConnection conn;
        QSignalSpy failed(&conn, &SqlConnection::error);
        QSignalSpy opened(&conn, &SqlConnection::opened);
        conn.open(m_dir.path());
        QVERIFY(failed.wait(60000));
        QCOMPARE(opened.count(), 0);
        QCOMPARE(conn.state(), SqlConnection::State::Closed);
        // The first argument of the first recorded signal, unpacked from its QVariant. The text
        // itself depends on the platform, so it is only required to be there.
        QVERIFY(!failed.first().first().value<SqlConnection::Error>().message.isEmpty());
    }

    void results_arriveInStatementOrderOnEventThread()
    {
        // Successes and failures interleaved: the reports must keep the order the statements were started in.
        QStringList order;
        // The reports must come on the main thread, because these handlers change locals of the
        // test without any lock.
        QList<QThread *> threads;
        const QStringList statements = {
            QStringLiteral("INSERT INTO t (name) VALUES ('a')"),
            QStringLiteral("INSERT INTO missing VALUES (1)"),
            QStringLiteral("SELECT COUNT(*) AS n FROM t"),
            QStringLiteral("INSERT INTO t (name) VALUES ('b')"),
            QStringLiteral("SELEC nonsense"),
            QStringLiteral("SELECT COUNT(*) AS n FROM t"),
        };
        // The two SELECTs prove that statements also run in order, not just report in order: the
        // first sees the row 'a' and counts 1, the second sees 'a' and 'b' and counts 2. The
        // failed statements between them add nothing.
        QList<int> counts;
        for (int i = 0; i < statements.size(); ++i) {
            // All six are started without waiting in between. `i` is captured by value, since the
            // loop variable has moved on by the time a handler runs.
            m_conn->execute(
                statements.at(i),
                [&, i](const SqlConnection::Result &r) {
                    order << QStringLiteral("ok%1").arg(i);
                    threads << QThread::currentThread();
                    if (r.isSelect)
                        counts << r.rows.first().value(QStringLiteral("n")).toInt();
                },
                [&, i](const SqlConnection::Error &e) {
                    order << QStringLiteral("err%1").arg(i);
                    threads << QThread::currentThread();
                    // A failing comparison returns from this lambda only, so the test goes on, but
                    // the failure is recorded all the same.
                    QCOMPARE(e.statement, statements.at(i));
                });
        }
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), statements.size(), 60000);
        QCOMPARE(order, (QStringList{"ok0", "err1", "ok2", "ok3", "err4", "ok5"}));
        QCOMPARE(counts, (QList<int>{1, 2}));
        for (QThread *t : threads)
            QCOMPARE(t, QCoreApplication::instance()->thread());
    }

    // Checks the keys of a row map. A column without an alias is keyed by its expression text,
    // blanks included, and a doubled quote inside a quoted alias stands for one: "my ""t""_id"
    // becomes my "t"_id.
    void rows_areKeyedByColumnNameOrAlias()
    {
        QVERIFY(run(*m_conn, QStringLiteral("INSERT INTO t (id, name) VALUES (7, 'x')")).ok);
        // QtSql on its own drops the double quotes of an alias like this one.
        const Outcome out = run(
            *m_conn, QStringLiteral("SELECT id, name AS label, COUNT (*), id AS \"my \"\"t\"\"_id\" FROM t"));
        QVERIFY(out.ok);
        QCOMPARE(out.result.rows.size(), 1);
        const QVariantMap row = out.result.rows.first();
        // QVariantMap sorts its keys, so this is not the column order of the SELECT; the capital C
        // of COUNT comes before the lower-case letters.
        QCOMPARE(row.keys(), (QStringList{"COUNT (*)", "id", "label", "my \"t\"_id"}));
        QCOMPARE(row.value("id").toInt(), 7);
        QCOMPARE(row.value("label").toString(), QStringLiteral("x"));

        // A SELECT that finds nothing must still say isSelect, or a caller could not tell it from
        // a statement that returns no rows by nature.
        const Outcome none = run(*m_conn, QStringLiteral("SELECT * FROM t WHERE id = -1"));
        QVERIFY(none.ok);
        QVERIFY(none.result.isSelect);
        QVERIFY(none.result.rows.isEmpty());
    }

    void params_areBoundNotPasted_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QVariant>("params");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QVariant>("selectParams");
        // Pasted between quotes, this text would end the literal, drop t and comment out the rest.
        // Bound as a value, it is just an odd name that can be stored and found again.
        const QString evil = QStringLiteral("x'); DROP TABLE t; --");
        QTest::newRow("positional") << "INSERT INTO t (name) VALUES (?)" << QVariant(QVariantList{evil})
                                    << "SELECT name FROM t WHERE name = ?" << QVariant(QVariantList{evil});
        // The insert names its key without the colon and the select with it, so both spellings
        // have to reach the placeholder.
        QTest::newRow("named") << "INSERT INTO t (name) VALUES (:name)"
                               << QVariant(QVariantMap{{"name", evil}})
                               << "SELECT name FROM t WHERE name = :v" << QVariant(QVariantMap{{":v", evil}});
    }

    void params_areBoundNotPasted()
    {
        QFETCH(QString, insert);
        QFETCH(QVariant, params);
        QFETCH(QString, select);
        QFETCH(QVariant, selectParams);
        // The value is bound twice, once to store it and once to look it up. Finding exactly one
        // row shows that it went through both ways unchanged and that t still exists.
        QVERIFY(run(*m_conn, insert, params).ok);
        const Outcome out = run(*m_conn, select, selectParams);
        QVERIFY(out.ok);
        QCOMPARE(out.result.rows.size(), 1);
        QCOMPARE(out.result.rows.first().value("name").toString(), QStringLiteral("x'); DROP TABLE t; --"));
    }

    // Each row holds a statement, the file it would create if it got through (empty if none) and a
    // regular expression for the refusal. The expression matters as much as the failure: a
    // statement that failed for another reason, such as a missing file, must not pass as refused.
    void unsafeStatements_areRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("fileThatMustNotAppear");
        QTest::addColumn<QString>("why");
        // Two alternatives, because the wording of a refusal by SQLite's authorizer varies; either
        // one matches.
        const QString auth = QStringLiteral("not authorized|authorization denied");
        QTest::newRow("attach") << "ATTACH DATABASE '%1' AS other"
                                << "attached.db" << auth;
        QTest::newRow("attach-uri") << "ATTACH 'file:%1?mode=rwc' AS other"
                                    << "attached.db" << auth;
        QTest::newRow("attach-memory") << "ATTACH ':memory:' AS other"
                                       << "" << auth;
        QTest::newRow("detach") << "DETACH DATABASE temp"
                                << "" << auth;
        QTest::newRow("load_extension") << "SELECT load_extension('%1')"
                                        << "" << auth;
        // Reading gives away a pointer, registering makes a later full-text table call through any address.
        QTest::newRow("fts3_tokenizer-read") << "SELECT fts3_tokenizer('simple')"
                                             << "" << auth;
        QTest::newRow("fts3_tokenizer-register") << "SELECT fts3_tokenizer('mine', x'4141414141414141')"
                                                 << "" << auth;
        // SQLite looks up function names without regard to case, so a check on the exact spelling
        // would miss this one.
        QTest::newRow("fts3_tokenizer-in-capitals") << "SELECT FTS3_TOKENIZER('simple')"
                                                    << "" << auth;
        QTest::newRow("vacuum-into") << "VACUUM INTO '%1'"
                                     << "copy.db" << auth;
        // The leading comment and the schema name make sure that the refusal does not hang on how
        // the text begins.
        QTest::newRow("vacuum-into-commented") << "/* c */ VACUUM main INTO '%1'"
                                               << "copy.db" << auth;
        // Defensive mode: the schema cannot be edited by hand, even with writable_schema on.
        QTest::newRow("writable-schema") << "UPDATE sqlite_master SET sql = 'CREATE TABLE t (z)'"
                                         << ""
                                         << "may not be modified";
        // QtSql would otherwise be asked to run several statements in one text.
        QTest::newRow("two-statements")
            << "INSERT INTO t (name) VALUES ('a'); INSERT INTO t (name) VALUES ('b')"
            << ""
            << "multiple statements";
    }

    void unsafeStatements_areRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, fileThatMustNotAppear);
        QFETCH(QString, why);
        // Fills %1. Statements that create no file get a library name that does not exist, which
        // only load_extension makes use of.
        const QString target = m_dir.filePath(
            fileThatMustNotAppear.isEmpty() ? QStringLiteral("libnothing.so") : fileThatMustNotAppear);
        // Removes what another row may have left, so that the later check for the file speaks
        // about this row alone.
        QFile::remove(target);
        run(*m_conn, QStringLiteral("PRAGMA writable_schema = ON"));
        // arg() is called only when there is a %1 to fill, since QString warns about an argument
        // without a place marker.
        const Outcome out = run(*m_conn, sql.contains("%1") ? sql.arg(target) : sql);
        QVERIFY2(!out.ok, qPrintable(sql));
        QVERIFY2(out.error.message.contains(QRegularExpression(why)),
                 qPrintable(out.error.message + " / " + out.error.details));
        if (!fileThatMustNotAppear.isEmpty())
            QVERIFY(!QFile::exists(target));
        // Nothing slipped through: the table is as it was.
        const Outcome rows = run(*m_conn, QStringLiteral("SELECT COUNT(*) AS n FROM t"));
        QVERIFY(rows.ok);
        QCOMPARE(rows.result.rows.first().value("n").toInt(), 0);
    }

    // ---- batches ------------------------------------------------------------------------------------------

    void batch_resultsArriveInOrderBetweenEarlierAndLaterCalls()
    {
        // Large enough to come back in several portions.
        const int n = 20000;
        // 20001 statements: ids 1 to 20000, then a count that runs as part of the batch.
        const QStringList statements = insertsInto(QStringLiteral("t"), 1, n)
                                       << QStringLiteral("SELECT COUNT(*) AS n FROM t");
        // Takes one entry for each phase, not for each result, so a correct run ends with exactly
        // four. A failure handler adds its own text instead, which then shows up in the
        // comparison.
        QStringList order;
        BatchOutcome batch;
        m_conn->execute(
            QStringLiteral("INSERT INTO t (id, name) VALUES (0, 'before')"),
            [&](const SqlConnection::Result &) { order << QStringLiteral("before"); },
            [&](const SqlConnection::Error &) { order << QStringLiteral("before failed"); });
        m_conn->executeBatch(
            statements,
            [&](int index, const SqlConnection::Result &r) {
                // `indices` is still empty at the first result only, so the phase is noted once
                // however many results follow.
                if (batch.indices.isEmpty())
                    order << QStringLiteral("batch");
                batch.indices << index;
                batch.results << r;
                batch.threads << QThread::currentThread();
            },
            [&] {
                order << QStringLiteral("done");
                batch.done = true;
            },
            [&](const SqlConnection::Error &e) { order << QStringLiteral("failed: ") + e.message; });
        // Starts at a value no count can have, so that a handler that never ran is not mistaken
        // for an empty table.
        int afterCount = -1;
        m_conn->execute(
            QStringLiteral("SELECT COUNT(*) AS n FROM t"),
            [&](const SqlConnection::Result &r) {
                order << QStringLiteral("after");
                afterCount = r.rows.value(0).value(QStringLiteral("n")).toInt();
            },
            [&](const SqlConnection::Error &) { order << QStringLiteral("after failed"); });
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 4, 120000);
        QCOMPARE(order, (QStringList{"before", "batch", "done", "after"}));
        QCOMPARE(batch.indices.size(), statements.size());
        // Position i must carry index i and the text of statement i, which rules out lost, doubled
        // or swapped results where portions meet.
        for (int i = 0; i < batch.indices.size(); ++i) {
            QCOMPARE(batch.indices.at(i), i);
            QCOMPARE(batch.results.at(i).statement, statements.at(i));
            QCOMPARE(batch.threads.at(i), QCoreApplication::instance()->thread());
        }
        // Inside the batch's transaction, the count sees every row; so does a later call on the connection.
        QCOMPARE(batch.results.last().rows.value(0).value(QStringLiteral("n")).toInt(), n + 1);
        QCOMPARE(afterCount, n + 1);
        // The transaction is left open for the caller to end.
        QVERIFY(run(*m_conn, QStringLiteral("COMMIT")).ok);
        QCOMPARE(run(*m_conn, QStringLiteral("SELECT COUNT(*) AS n FROM t"))
                     .result.rows.first()
                     .value("n")
                     .toInt(),
                 n + 1);
    }

    // Covers the kinds of statement whose results differ in shape: changed rows, no change at all,
    // a schema change, and a SELECT with and without rows.
    void batch_resultsReadAsThoseOfExecute_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert") << "INSERT INTO t (name) VALUES ('new')";
        QTest::newRow("insert-or-ignore-nothing") << "INSERT OR IGNORE INTO t (id, name) VALUES (1, 'dup')";
        QTest::newRow("update-several") << "UPDATE t SET name = 'z' WHERE id > 1";
        QTest::newRow("delete") << "DELETE FROM t WHERE id = 2";
        QTest::newRow("create") << "CREATE TABLE u (x)";
        QTest::newRow("trailing-semicolon-and-blanks") << "UPDATE t SET name = 'y';  \n";
        // The alias reads a "b" once its doubled quotes are resolved, so the batch has to name
        // columns by the same rule as execute().
        QTest::newRow("select") << "SELECT id, name AS \"a \"\"b\"\"\" FROM t ORDER BY id";
        QTest::newRow("select-nothing") << "SELECT * FROM t WHERE id < 0";
    }

    // Runs the same statement once through execute() and once in a batch and compares the results
    // field by field. Both must start from the same three rows, so the first run is wrapped in
    // BEGIN and ROLLBACK. The plain insert shows why: it gets id 4 both times, whereas without the
    // rollback the second run would get 5.
    void batch_resultsReadAsThoseOfExecute()
    {
        QFETCH(QString, sql);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(run(*m_conn, QStringLiteral("INSERT INTO t (id, name) VALUES (%1, 'r')").arg(i)).ok);
        QVERIFY(run(*m_conn, QStringLiteral("BEGIN")).ok);
        const Outcome single = run(*m_conn, sql);
        QVERIFY2(single.ok, qPrintable(single.error.message));
        QVERIFY(run(*m_conn, QStringLiteral("ROLLBACK")).ok);

        // No BEGIN here, because the batch opens its own transaction and leaves it open; the
        // ROLLBACK below ends that one.
        const BatchOutcome batch = runBatch(*m_conn, {sql});
        QVERIFY2(batch.done, qPrintable(batch.error.message));
        QVERIFY(run(*m_conn, QStringLiteral("ROLLBACK")).ok);
        QCOMPARE(batch.results.size(), 1);
        const SqlConnection::Result &r = batch.results.first();
        QCOMPARE(r.statement, single.result.statement);
        QCOMPARE(r.isSelect, single.result.isSelect);
        QCOMPARE(r.rows, single.result.rows);
        QCOMPARE(r.rowsAffected, single.result.rowsAffected);
        QCOMPARE(r.lastInsertId, single.result.lastInsertId);
    }

    // `failAt` is the position of the bad statement among five good inserts, from 0 for the first
    // to 5 for behind the last. The rows fail in different ways: some statements cannot be
    // prepared, others only fail while they run.
    void batch_failedStatementRollsBackTheBatchOnly_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("why");
        QTest::newRow("first-no-such-table") << 0 << "INSERT INTO missing VALUES (1)"
                                             << "no such table";
        QTest::newRow("middle-duplicate-key") << 2 << "INSERT INTO t (id, name) VALUES (100, 'again')"
                                              << "UNIQUE constraint failed";
        QTest::newRow("middle-not-null") << 3 << "INSERT INTO strict_t (v) VALUES (NULL)"
                                         << "NOT NULL constraint failed";
        QTest::newRow("last-syntax") << 5 << "INSRT INTO t VALUES (1)"
                                     << "syntax error";
        QTest::newRow("middle-two-statements")
            << 1 << "INSERT INTO t (name) VALUES ('a'); INSERT INTO t (name) VALUES ('b')"
            << "multiple statements";
    }

    void batch_failedStatementRollsBackTheBatchOnly()
    {
        QFETCH(int, failAt);
        QFETCH(QString, bad);
        QFETCH(QString, why);
        QVERIFY(run(*m_conn, QStringLiteral("CREATE TABLE strict_t (v TEXT NOT NULL)")).ok);
        // Committed before the batch: stays.
        QVERIFY(run(*m_conn, QStringLiteral("INSERT INTO t (id, name) VALUES (100, 'kept')")).ok);
        // With `failAt` 2 the list becomes ids 1 and 2, the bad statement, then ids 3, 4 and 5.
        // Results 0 and 1 must be reported and then the error; ids 3 to 5 must not be reported.
        QStringList statements = insertsInto(QStringLiteral("t"), 1, 5);
        statements.insert(failAt, bad);
        const BatchOutcome batch = runBatch(*m_conn, statements);
        // Both flags are checked because the two endings exclude each other: a failed batch must
        // not call its success handler as well.
        QVERIFY(batch.failed);
        QVERIFY(!batch.done);
        QVERIFY2(batch.error.message.contains(why), qPrintable(batch.error.message));
        QCOMPARE(batch.error.statement, bad);
        // The results of the statements before the failure, in order; none after it.
        QList<int> before;
        for (int i = 0; i < failAt; ++i)
            before << i;
        QCOMPARE(batch.indices, before);
        // Rolled back: only the row from before the batch is there, and no transaction is left open.
        const Outcome rows = run(*m_conn, QStringLiteral("SELECT id FROM t"));
        QCOMPARE(rows.result.rows.size(), 1);
        QCOMPARE(rows.result.rows.first().value("id").toInt(), 100);
        // SQLite rejects a COMMIT when no transaction is active, so this failure is the proof that
        // the batch ended its own.
        QVERIFY(!run(*m_conn, QStringLiteral("COMMIT")).ok);
        // The next batch on the connection works.
        const BatchOutcome next = runBatch(*m_conn, insertsInto(QStringLiteral("t"), 1, 2));
        QVERIFY2(next.done, qPrintable(next.error.message));
        QVERIFY(run(*m_conn, QStringLiteral("COMMIT")).ok);
    }

    void batch_unsafeStatementsAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("fileThatMustNotAppear");
        QTest::addColumn<QString>("why");
        const QString auth = QStringLiteral("not authorized|authorization denied");
        QTest::newRow("attach") << "ATTACH DATABASE '%1' AS other"
                                << "attached.db" << auth;
        QTest::newRow("detach") << "DETACH DATABASE temp"
                                << "" << auth;
        QTest::newRow("load_extension") << "SELECT load_extension('%1')"
                                        << "" << auth;
        // The same call inside a statement that returns no rows, so the refusal cannot depend on
        // the statement being a SELECT.
        QTest::newRow("load_extension-no-rows") << "INSERT INTO t (name) VALUES (load_extension('%1'))"
                                                << "" << auth;
        // Refused either way: by the authorizer or because it cannot run inside the batch's transaction.
        QTest::newRow("vacuum-into") << "VACUUM INTO '%1'"
                                     << "copy.db" << auth + QStringLiteral("|within a transaction");
        QTest::newRow("writable-schema") << "UPDATE sqlite_master SET sql = 'CREATE TABLE t (z)'"
                                         << ""
                                         << "may not be modified";
        // The batch's transaction is its own: a statement neither ends it nor nests in it.
        QTest::newRow("commit") << "COMMIT"
                                << "" << auth;
        QTest::newRow("rollback") << "ROLLBACK"
                                  << "" << auth;
        QTest::newRow("savepoint") << "SAVEPOINT s"
                                   << "" << auth;
        QTest::newRow("pragma") << "PRAGMA journal_mode = OFF"
                                << "" << auth;
    }

    void batch_unsafeStatementsAreRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, fileThatMustNotAppear);
        QFETCH(QString, why);
        const QString target = m_dir.filePath(
            fileThatMustNotAppear.isEmpty() ? QStringLiteral("libnothing.so") : fileThatMustNotAppear);
        QFile::remove(target);
        run(*m_conn, QStringLiteral("PRAGMA writable_schema = ON"));
        const QString bad = sql.contains("%1") ? sql.arg(target) : sql;
        // The bad statement stands between two good ones. The first has already inserted a row
        // when the refusal comes, so the count of 0 below shows that it was undone and that the
        // third did not run.
        const BatchOutcome batch =
            runBatch(*m_conn, QStringList{QStringLiteral("INSERT INTO t (name) VALUES ('a')"), bad,
                                          QStringLiteral("INSERT INTO t (name) VALUES ('b')")});
        QVERIFY2(batch.failed, qPrintable(bad));
        QVERIFY2(batch.error.message.contains(QRegularExpression(why)),
                 qPrintable(batch.error.message + " / " + batch.error.details));
        QCOMPARE(batch.error.statement, bad);
        if (!fileThatMustNotAppear.isEmpty())
            QVERIFY(!QFile::exists(target));
        const Outcome rows = run(*m_conn, QStringLiteral("SELECT COUNT(*) AS n FROM t"));
        QVERIFY(rows.ok);
        QCOMPARE(rows.result.rows.first().value("n").toInt(), 0);
    }

    // A connection that was never opened must still answer through the failure handler; without
    // that, a caller would wait forever.
    void batch_onClosedConnection_reportsError()
    {
        SqlConnection conn;
        const BatchOutcome batch = runBatch(conn, {QStringLiteral("SELECT 1")});
        QVERIFY(batch.failed);
        QVERIFY(batch.results.isEmpty());
        QVERIFY(!batch.error.message.isEmpty());
    }

    // Closes the connection from inside a result callback, while thousands of results are still to
    // come. After the tenth, no result and neither of the two ending handlers may be called.
    void batch_handlerThatClosesTheConnection_getsNothingMore()
    {
        const QStringList statements = insertsInto(QStringLiteral("t"), 1, 5000);
        int results = 0;
        bool ended = false;
        QSignalSpy closed(m_conn.get(), &SqlConnection::closed);
        m_conn->executeBatch(
            statements,
            [&](int, const SqlConnection::Result &) {
                // Compares for equality, so close() is called once even if more results were to
                // arrive; those would push the counter past 10 and fail the check below.
                if (++results == 10)
                    m_conn->close();
            },
            [&] { ended = true; }, [&](const SqlConnection::Error &) { ended = true; });
        QVERIFY(closed.wait(120000));
        // Let anything still queued arrive.
        QTest::qWait(50);
        QCOMPARE(results, 10);
        QVERIFY(!ended);
        // Closing with the transaction open undid it.
        openFresh();
        // The file was not deleted, so t is still there, and a count of 0 means that the inserts
        // were rolled back, not that the database is new.
        QCOMPARE(run(*m_conn, QStringLiteral("SELECT COUNT(*) AS n FROM t"))
                     .result.rows.first()
                     .value("n")
                     .toInt(),
                 0);
    }

    // A server's statement changes data only: no pragma, and the caller's transaction is left alone.
    void outsideStatement_controlsNoTransactionOrPragma_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("begin") << "BEGIN";
        QTest::newRow("begin-immediate") << "BEGIN IMMEDIATE TRANSACTION";
        QTest::newRow("commit") << "COMMIT";
        QTest::newRow("end") << "END TRANSACTION";
        QTest::newRow("rollback") << "ROLLBACK";
        // SQLite itself would accept SAVEPOINT, RELEASE s1 and ROLLBACK TO s1 here, since the test
        // opens a transaction with that savepoint first. Only the refusal keeps them from working.
        QTest::newRow("savepoint") << "SAVEPOINT s1";
        QTest::newRow("release") << "RELEASE s1";
        QTest::newRow("rollback-to") << "ROLLBACK TO s1";
        QTest::newRow("pragma-temp-store-directory") << "PRAGMA temp_store_directory = '/tmp'";
        QTest::newRow("pragma-journal-mode-off") << "PRAGMA journal_mode = OFF";
        QTest::newRow("pragma-writable-schema") << "PRAGMA writable_schema = ON";
        QTest::newRow("pragma-read-journal-mode") << "PRAGMA journal_mode";
        QTest::newRow("pragma-schema-qualified") << "PRAGMA main.synchronous = OFF";
        QTest::newRow("pragma-commented") << "/* x */ pragma foreign_keys=on";
    }
    void outsideStatement_controlsNoTransactionOrPragma()
    {
        QFETCH(QString, sql);
        // The caller's own transaction is open, with one row in it.
        QVERIFY(run(*m_conn, QStringLiteral("BEGIN")).ok);
        QVERIFY(run(*m_conn, QStringLiteral("SAVEPOINT s1")).ok);
        QVERIFY(run(*m_conn, QStringLiteral("INSERT INTO t (name) VALUES ('mine')")).ok);
        const QString journal = run(*m_conn, QStringLiteral("PRAGMA journal_mode"))
                                    .result.rows.value(0)
                                    .value("journal_mode")
                                    .toString();

        const Outcome out = runOutside(*m_conn, sql);
        QVERIFY2(!out.ok, qPrintable(sql));
        // The reason is checked because some of these fail anyway: BEGIN inside an open
        // transaction is an error in SQLite, but with another message.
        QVERIFY2(out.error.message.contains(QRegularExpression("not authorized|authorization denied")),
                 qPrintable(out.error.message));

        // Still inside the caller's transaction (its own ROLLBACK undoes the row), the pragmas as they were.
        QCOMPARE(run(*m_conn, QStringLiteral("PRAGMA journal_mode"))
                     .result.rows.value(0)
                     .value("journal_mode")
                     .toString(),
                 journal);
        // The row has a single column, so first() takes its value without naming it; 0 means off.
        QCOMPARE(run(*m_conn, QStringLiteral("PRAGMA writable_schema")).result.rows.value(0).first().toInt(),
                 0);
        // Succeeds only while a transaction is open, so a COMMIT or END that had slipped through
        // would show here, and the row 'mine' would remain in the count below.
        QVERIFY(run(*m_conn, QStringLiteral("ROLLBACK")).ok);
        const Outcome rows = run(*m_conn, QStringLiteral("SELECT COUNT(*) AS n FROM t"));
        QCOMPARE(rows.result.rows.first().value("n").toInt(), 0);
    }

    // What a data update needs still runs from outside, inside the caller's transaction.
    void outsideStatement_changesData()
    {
        QVERIFY(run(*m_conn, QStringLiteral("BEGIN")).ok);
        // Each step builds on the one before: u gets (1, 'x'), the update turns 'x' into 'y', and
        // 'y' is copied into t before u is emptied and dropped. A single 'y' in t at the end shows
        // that all the data steps took effect.
        for (const char *sql : {"CREATE TABLE u (a INTEGER, b TEXT)", "INSERT INTO u VALUES (1, 'x')",
                                "UPDATE u SET b = 'y' WHERE a = 1", "INSERT INTO t (name) SELECT b FROM u",
                                "DELETE FROM u", "CREATE INDEX ix ON t (name)", "DROP TABLE u"}) {
            const Outcome out = runOutside(*m_conn, QString::fromLatin1(sql));
            QVERIFY2(out.ok, qPrintable(QString::fromLatin1(sql) + ": " + out.error.message));
        }
        // Sent through run(), as the transaction belongs to the caller. That it succeeds shows
        // that the outside statements left it open.
        QVERIFY(run(*m_conn, QStringLiteral("COMMIT")).ok);
        const Outcome rows = run(*m_conn, QStringLiteral("SELECT name FROM t"));
        QCOMPARE(rows.result.rows.size(), 1);
        QCOMPARE(rows.result.rows.first().value("name").toString(), QStringLiteral("y"));
    }

    // SQLite carries out a VACUUM by attaching a temporary database of its own, so refusing every
    // ATTACH would break this statement too. It also cannot run inside a transaction, hence no
    // BEGIN.
    void plainVacuum_stillRuns()
    {
        QVERIFY(run(*m_conn, QStringLiteral("INSERT INTO t (name) VALUES ('a')")).ok);
        const Outcome out = run(*m_conn, QStringLiteral("VACUUM"));
        QVERIFY2(out.ok, qPrintable(out.error.message));
    }

    void statement_onClosedConnection_reportsError()
    {
        SqlConnection conn;
        const Outcome out = run(conn, QStringLiteral("SELECT 1"));
        QVERIFY(out.done);
        QVERIFY(!out.ok);
        // The error has to name the statement even though it never reached a database.
        QCOMPARE(out.error.statement, QStringLiteral("SELECT 1"));
    }

    void close_withDelete_removesFileAndReopenStartsEmpty()
    {
        QVERIFY(run(*m_conn, QStringLiteral("INSERT INTO t (name) VALUES ('a')")).ok);
        // A statement started before the close still runs, but its handler is dropped.
        bool lateHandlerRan = false;
        m_conn->execute(
            QStringLiteral("SELECT 1"), [&](const SqlConnection::Result &) { lateHandlerRan = true; },
            [&](const SqlConnection::Error &) { lateHandlerRan = true; });
        // Set up before close() so that the signal is counted; it must have come exactly once by
        // the time the reopened connection reports.
        QSignalSpy closed(m_conn.get(), &SqlConnection::closed);
        m_conn->close(true);
        // Reopening right away is carried out after the deletion, on the same worker.
        QSignalSpy opened(m_conn.get(), &SqlConnection::opened);
        m_conn->open(dbPath());
        QVERIFY(opened.wait(60000));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!lateHandlerRan);
        QVERIFY(m_conn->isOpen());
        // Asks the schema table instead of t, because a SELECT on a missing table would fail and
        // say less. No entry for t means that the file was created anew.
        const Outcome out = run(*m_conn, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 't'"));
        QVERIFY(out.ok);
        QVERIFY(out.result.rows.isEmpty());
    }

    // Asks for the deletion without waiting for the close. The order of the two calls is what is
    // tested: a deletion that overtook the close would hit a file still in use.
    void deleteDatabaseFile_runsAfterEarlierClose()
    {
        QSignalSpy closed(m_conn.get(), &SqlConnection::closed);
        m_conn->close();
        m_conn->deleteDatabaseFile(dbPath());
        QVERIFY(closed.wait(60000));
        // Polled, because closed() only reports the end of the close and the deletion may still be
        // under way.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dbPath()), 60000);
        QCOMPARE(m_conn->state(), SqlConnection::State::Closed);
    }
};

// Supplies main() with a QCoreApplication and no GUI, which is enough for the event loop and the
// thread checks. The .moc include below is needed because the Q_OBJECT class is defined in a
// source file, not in a header.
QTEST_GUILESS_MAIN(TestSqlConnection)
#include "tst_sqlconnection.moc"
