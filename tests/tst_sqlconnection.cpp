#include "platform/SqlConnection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

struct Outcome
{
    bool done = false;
    bool ok = false;
    SqlConnection::Result result;
    SqlConnection::Error error;
};

// Runs one statement and waits for its report (no time limit of interest: the wait only bounds a hang).
Outcome run(SqlConnection &conn, const QString &sql, const QVariant &params = {})
{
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
    if (params.typeId() == QMetaType::QVariantList)
        conn.execute(sql, params.toList(), onResult, onError);
    else if (params.typeId() == QMetaType::QVariantMap)
        conn.execute(sql, params.toMap(), onResult, onError);
    else
        conn.execute(sql, onResult, onError);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(out.done, 60000); }();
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
    [&] { QTRY_VERIFY_WITH_TIMEOUT(out.done, 60000); }();
    return out;
}

} // namespace

class TestSqlConnection : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SqlConnection> m_conn;
    QString dbPath() const { return m_dir.filePath(QStringLiteral("nested/db/db.db")); }

    void openFresh()
    {
        m_conn = std::make_unique<SqlConnection>();
        QSignalSpy opened(m_conn.get(), &SqlConnection::opened);
        m_conn->open(dbPath());
        QVERIFY(opened.wait(60000));
        QVERIFY(m_conn->isOpen());
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        QFile::remove(dbPath());
        openFresh();
        QVERIFY(run(*m_conn, QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)")).ok);
    }

    void cleanup() { m_conn.reset(); }

    void open_createsMissingFoldersAndFile() { QVERIFY(QFile::exists(dbPath())); }

    void open_failsOnFolderInsteadOfFile()
    {
        SqlConnection conn;
        QSignalSpy failed(&conn, &SqlConnection::error);
        QSignalSpy opened(&conn, &SqlConnection::opened);
        conn.open(m_dir.path());
        QVERIFY(failed.wait(60000));
        QCOMPARE(opened.count(), 0);
        QCOMPARE(conn.state(), SqlConnection::State::Closed);
        QVERIFY(!failed.first().first().value<SqlConnection::Error>().message.isEmpty());
    }

    void results_arriveInStatementOrderOnEventThread()
    {
        // Successes and failures interleaved: the reports must keep the order the statements were started in.
        QStringList order;
        QList<QThread *> threads;
        const QStringList statements = {
            QStringLiteral("INSERT INTO t (name) VALUES ('a')"),
            QStringLiteral("INSERT INTO missing VALUES (1)"),
            QStringLiteral("SELECT COUNT(*) AS n FROM t"),
            QStringLiteral("INSERT INTO t (name) VALUES ('b')"),
            QStringLiteral("SELEC nonsense"),
            QStringLiteral("SELECT COUNT(*) AS n FROM t"),
        };
        QList<int> counts;
        for (int i = 0; i < statements.size(); ++i) {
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
                    QCOMPARE(e.statement, statements.at(i));
                });
        }
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), statements.size(), 60000);
        QCOMPARE(order, (QStringList{"ok0", "err1", "ok2", "ok3", "err4", "ok5"}));
        QCOMPARE(counts, (QList<int>{1, 2}));
        for (QThread *t : threads)
            QCOMPARE(t, QCoreApplication::instance()->thread());
    }

    void rows_areKeyedByColumnNameOrAlias()
    {
        QVERIFY(run(*m_conn, QStringLiteral("INSERT INTO t (id, name) VALUES (7, 'x')")).ok);
        // QtSql on its own drops the double quotes of an alias like this one.
        const Outcome out = run(
            *m_conn, QStringLiteral("SELECT id, name AS label, COUNT (*), id AS \"my \"\"t\"\"_id\" FROM t"));
        QVERIFY(out.ok);
        QCOMPARE(out.result.rows.size(), 1);
        const QVariantMap row = out.result.rows.first();
        QCOMPARE(row.keys(), (QStringList{"COUNT (*)", "id", "label", "my \"t\"_id"}));
        QCOMPARE(row.value("id").toInt(), 7);
        QCOMPARE(row.value("label").toString(), QStringLiteral("x"));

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
        const QString evil = QStringLiteral("x'); DROP TABLE t; --");
        QTest::newRow("positional") << "INSERT INTO t (name) VALUES (?)" << QVariant(QVariantList{evil})
                                    << "SELECT name FROM t WHERE name = ?" << QVariant(QVariantList{evil});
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
        QVERIFY(run(*m_conn, insert, params).ok);
        const Outcome out = run(*m_conn, select, selectParams);
        QVERIFY(out.ok);
        QCOMPARE(out.result.rows.size(), 1);
        QCOMPARE(out.result.rows.first().value("name").toString(), QStringLiteral("x'); DROP TABLE t; --"));
    }

    void unsafeStatements_areRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("fileThatMustNotAppear");
        QTest::addColumn<QString>("why");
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
        QTest::newRow("fts3_tokenizer-in-capitals") << "SELECT FTS3_TOKENIZER('simple')"
                                                    << "" << auth;
        QTest::newRow("vacuum-into") << "VACUUM INTO '%1'"
                                     << "copy.db" << auth;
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
        const QString target = m_dir.filePath(
            fileThatMustNotAppear.isEmpty() ? QStringLiteral("libnothing.so") : fileThatMustNotAppear);
        QFile::remove(target);
        run(*m_conn, QStringLiteral("PRAGMA writable_schema = ON"));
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

    // A server's statement changes data only: no pragma, and the caller's transaction is left alone.
    void outsideStatement_controlsNoTransactionOrPragma_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("begin") << "BEGIN";
        QTest::newRow("begin-immediate") << "BEGIN IMMEDIATE TRANSACTION";
        QTest::newRow("commit") << "COMMIT";
        QTest::newRow("end") << "END TRANSACTION";
        QTest::newRow("rollback") << "ROLLBACK";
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
        QVERIFY2(out.error.message.contains(QRegularExpression("not authorized|authorization denied")),
                 qPrintable(out.error.message));

        // Still inside the caller's transaction (its own ROLLBACK undoes the row), the pragmas as they were.
        QCOMPARE(run(*m_conn, QStringLiteral("PRAGMA journal_mode"))
                     .result.rows.value(0)
                     .value("journal_mode")
                     .toString(),
                 journal);
        QCOMPARE(run(*m_conn, QStringLiteral("PRAGMA writable_schema")).result.rows.value(0).first().toInt(),
                 0);
        QVERIFY(run(*m_conn, QStringLiteral("ROLLBACK")).ok);
        const Outcome rows = run(*m_conn, QStringLiteral("SELECT COUNT(*) AS n FROM t"));
        QCOMPARE(rows.result.rows.first().value("n").toInt(), 0);
    }

    // What a data update needs still runs from outside, inside the caller's transaction.
    void outsideStatement_changesData()
    {
        QVERIFY(run(*m_conn, QStringLiteral("BEGIN")).ok);
        for (const char *sql : {"CREATE TABLE u (a INTEGER, b TEXT)", "INSERT INTO u VALUES (1, 'x')",
                                "UPDATE u SET b = 'y' WHERE a = 1", "INSERT INTO t (name) SELECT b FROM u",
                                "DELETE FROM u", "CREATE INDEX ix ON t (name)", "DROP TABLE u"}) {
            const Outcome out = runOutside(*m_conn, QString::fromLatin1(sql));
            QVERIFY2(out.ok, qPrintable(QString::fromLatin1(sql) + ": " + out.error.message));
        }
        QVERIFY(run(*m_conn, QStringLiteral("COMMIT")).ok);
        const Outcome rows = run(*m_conn, QStringLiteral("SELECT name FROM t"));
        QCOMPARE(rows.result.rows.size(), 1);
        QCOMPARE(rows.result.rows.first().value("name").toString(), QStringLiteral("y"));
    }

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
        QSignalSpy closed(m_conn.get(), &SqlConnection::closed);
        m_conn->close(true);
        // Reopening right away is carried out after the deletion, on the same worker.
        QSignalSpy opened(m_conn.get(), &SqlConnection::opened);
        m_conn->open(dbPath());
        QVERIFY(opened.wait(60000));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!lateHandlerRan);
        QVERIFY(m_conn->isOpen());
        const Outcome out = run(*m_conn, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 't'"));
        QVERIFY(out.ok);
        QVERIFY(out.result.rows.isEmpty());
    }

    void deleteDatabaseFile_runsAfterEarlierClose()
    {
        QSignalSpy closed(m_conn.get(), &SqlConnection::closed);
        m_conn->close();
        m_conn->deleteDatabaseFile(dbPath());
        QVERIFY(closed.wait(60000));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dbPath()), 60000);
        QCOMPARE(m_conn->state(), SqlConnection::State::Closed);
    }
};

QTEST_GUILESS_MAIN(TestSqlConnection)
#include "tst_sqlconnection.moc"
