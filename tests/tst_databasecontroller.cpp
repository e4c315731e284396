/*
 * Tests the database controller through whole updates and searches, mostly against a scripted
 * network in the same process and at the end against a demo server over real HTTP. An update test
 * describes the server's tables, runs the update to its end and then compares popup, model, stored
 * table list, database rows, log and requests. The controller works asynchronously, so the helpers
 * spin an event loop until a condition holds or a signal arrives. Controller and model are
 * singletons whose state outlives a test, so init() puts them back to a known start before each
 * test, and tests that leave the scripted network rely on cleanup() to restore it.
 */
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ContentController.h"
#include "controller/DatabaseController.h"
#include "controller/StorageController.h"
#include "platform/Http.h"
#include "platform/Runtime.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/FakeNetwork.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The localised texts the popups show here; each reads "[key]", so a test can tell which one it sees.
const QStringList KEYS = {"error",
                          "dbload",
                          "dbProcessing",
                          "dberrornotables",
                          "connectionError",
                          "configSuccessHeadline",
                          "configSuccessSubline",
                          "contentConnectionError"};

// Runs a real event loop until `done` holds (QTRY_* would sleep between event batches, which makes a chain
// of thousands of statements crawl). The time limit only bounds a hang.
bool waitUntil(const std::function<bool()> &done, int limitMs = 120000)
{
    // Asked before the loop starts, so a condition that already holds costs no timer tick.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    // Leaves the loop when the condition holds or the limit has passed. The lambda refers to
    // locals of this function, which is sound because exec() below blocks until quit() is called.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    // The timer has to run before exec(), since its callback is what ends the loop. A tick of 2 ms
    // keeps the delay after the last statement small.
    poll.start(2);
    loop.exec();
    // Asked once more, so the result tells success from a timeout: after the limit it is false
    // unless the condition has just come true.
    return done();
}

// Names and SQL statements carry double quotes and could carry angle brackets or ampersands.
// Escaped, they survive the trip through the XML answer and reach the controller as the test wrote
// them.
QString xmlText(const QString &s)
{
    return s.toHtmlEscaped();
}

// The request variables, decoded, in the order sent.
QList<QPair<QString, QString>> queryOf(const QUrl &url)
{
    QList<QPair<QString, QString>> out;
    // Split while still encoded, and decoded pair by pair afterwards. An ampersand or equals sign
    // inside a value is still a percent code at this point, so it cannot be taken for a separator.
    const QString q = url.query(QUrl::FullyEncoded);
    for (const QString &pair : q.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // The first equals sign ends the name, so a value may hold more of them. Without one the
        // index is -1, and left(-1) and mid(0) both give the whole text as name and as value.
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        out.append({QUrl::fromPercentEncoding(pair.left(eq).toUtf8()),
                    QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8())});
    }
    return out;
}

// Returns the first variable of that name. A missing one gives a null string, which compares equal
// to an empty one, so a test that has to tell the two apart uses hasVar().
QString var(const QUrl &url, const QString &name)
{
    for (const auto &p : queryOf(url))
        if (p.first == name)
            return p.second;
    return QString();
}

// Tells a variable that is absent from one that was sent empty, as the check that only the list
// request carries a version needs.
bool hasVar(const QUrl &url, const QString &name)
{
    for (const auto &p : queryOf(url))
        if (p.first == name)
            return true;
    return false;
}

// One table as the server presents it. The tests fill it with brace lists, so the order of the
// members matters: id, name, creation statement, stamp, announced row count, data statements.
struct FakeTable
{
    QString id;
    QString name;
    QString createSql;
    // The stamp of the table's data. After a successful update the controller keeps it in its
    // table list and sends it back as last_update_date with the next data request.
    int date = 0;
    // The row count the server announces, which is the total after the update and not the number
    // of new rows. It is set apart from the statements so that a test can make the two disagree.
    int entries = 0;
    QStringList sql;
};

// The customer server's database script, as far as the update uses it.
struct FakeDbServer
{
    // The list answer names the tables in this order, and the tests on later tables count on the
    // update working through them in the same order.
    QList<FakeTable> tables;
    // When set, the request with this action gets `failure` instead of its answer.
    QString failAction;
    FakeResponse failure;
    // When set, a table whose stamp the request already carries gets no statements, as on a real server.
    bool honourStamps = false;

    // Plays the three actions of an update: the list of table ids, the creation statement of one
    // table, and its data. An action other than getlist and getcreations is answered as a data
    // request. The method changes nothing, so the same request gets the same answer until a test
    // alters the fields.
    FakeResponse answer(const FakeRequest &request) const
    {
        const QUrl url = request.url();
        const QString action = var(url, QStringLiteral("action"));
        if (action == failAction)
            return failure;
        QString xml = QStringLiteral("<result>");
        if (action == QLatin1String("getlist")) {
            xml += QStringLiteral("<db_tables>");
            for (const FakeTable &t : tables)
                xml += QStringLiteral("<db_table><id>%1</id></db_table>").arg(xmlText(t.id));
            xml += QStringLiteral("</db_tables>");
        } else {
            const QString id = var(url, QStringLiteral("table_id"));
            const auto it =
                std::find_if(tables.begin(), tables.end(), [&](const FakeTable &t) { return t.id == id; });
            // An id that is not in the list gets a well-formed answer without name, stamp or data
            // instead of a transport error.
            if (it == tables.end())
                return FakeResponse::ok("<result><msg>unknown table</msg></result>");
            if (action == QLatin1String("getcreations")) {
                xml += QStringLiteral("<name>%1</name><id>%2</id><create_sql>%3</create_sql>")
                           .arg(xmlText(it->name), xmlText(it->id), xmlText(it->createSql));
            } else {
                xml += QStringLiteral("<id>%1</id><date>%2</date><entries>%3</entries><data>")
                           .arg(xmlText(it->id))
                           .arg(it->date)
                           .arg(it->entries);
                // With a stored stamp of 100 and a table dated 100 the table counts as up to date
                // and no statements follow; with stamp 0 they are all sent. When honourStamps is
                // off, the statements go out whatever the stamp.
                const bool upToDate =
                    honourStamps && var(url, QStringLiteral("last_update_date")).toInt() >= it->date;
                for (const QString &s : upToDate ? QStringList() : it->sql)
                    xml += QStringLiteral("<sql>%1</sql>").arg(xmlText(s));
                // An up-to-date table still gets its id, stamp, count and an empty data element,
                // so the controller sees an answer without statements and not a broken one.
                xml += QStringLiteral("</data>");
            }
        }
        return FakeResponse::ok((xml + QStringLiteral("</result>")).toUtf8());
    }
};

// Builds count statements with ids starting at from: inserts("person", 3, 1) yields the row with
// id 3 alone. The table name is pasted in as it stands, so a name that needs quoting must be
// passed already quoted.
QStringList inserts(const QString &table, int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out << QStringLiteral("INSERT INTO %1 (id, name) VALUES (%2, 'row %2')").arg(table).arg(i);
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each test and each data row. A slot ending in _data supplies the rows for the test whose
// name it extends.
class TestDatabaseController : public QObject
{
    Q_OBJECT

    FakeNetwork *net = nullptr;
    // Replaced by a fresh one in init(). The network handler looks at this member when a request
    // arrives, so a test can change tables between two updates without installing a new handler.
    FakeDbServer server;

    static DatabaseController &dc() { return DatabaseController::getInstance(); }
    static Model &model() { return Model::getInstance(); }

    // Runs one statement on the controller's connection and returns its rows (fails the test on error).
    static QList<QVariantMap> sql(const QString &statement, const QVariantList &params = {})
    {
        bool done = false;
        QList<QVariantMap> rows;
        QString error;
        // The statement runs asynchronously and its callbacks write to the locals above by
        // reference, so this function has to wait for one of them before it returns.
        dc().connection()->execute(
            statement, params,
            [&](const SqlConnection::Result &r) {
                rows = r.rows;
                done = true;
            },
            [&](const SqlConnection::Error &e) {
                error = e.message;
                done = true;
            });
        // On failure QVERIFY leaves with a plain return, which a function with a result cannot
        // contain, hence the void lambda. The failure is recorded, but this helper then carries on
        // and returns whatever rows it has.
        [&] { QVERIFY(waitUntil([&] { return done; })); }();
        [&] { QVERIFY2(error.isEmpty(), qPrintable(statement + QStringLiteral(": ") + error)); }();
        return rows;
    }
    // The name goes into the statement unchanged, so callers quote it where needed. Without a row
    // the result is -1 and not 0, so a failed query cannot pass for an empty table in the tests
    // that expect 0.
    static int count(const QString &table)
    {
        const auto rows = sql(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table);
        return rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("n")).toInt();
    }
    // The name is bound as a parameter and compared as text, so this helper takes the bare name,
    // unlike count(), which takes an SQL identifier.
    static bool tableExists(const QString &name)
    {
        return !sql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                    {name})
                    .isEmpty();
    }

    // Opening finishes in the background, so this returns once the connection reports that it is
    // open. Tests may call it on a connection that is open already, as runUpdate() does on a
    // second run.
    static void openDatabase()
    {
        dc().init(false);
        QTRY_VERIFY_WITH_TIMEOUT(dc().connection()->isOpen(), 60000);
    }

    // One whole update; returns when it has ended (successfully or not).
    static void runUpdate()
    {
        openDatabase();
        dc().getDBConfig();
        // The update must count as running as soon as getDBConfig() returns. Otherwise the wait
        // below would end at once and the test would look at the state from before the update.
        QVERIFY(dc().isUpdating());
        QVERIFY(waitUntil([] { return !dc().isUpdating(); }));
        // Failed updates come through here too, so this checks for both outcomes that the idle
        // mode is back to normal when the update has ended.
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::Normal);
    }

    // Picks the recorded requests of one action, in the order sent. The record grows until it is
    // cleared, so tests with two updates clear net->requests in between when they want the second
    // run alone.
    QList<FakeRequest> requestsWith(const QString &action) const
    {
        QList<FakeRequest> out;
        for (const FakeRequest &r : net->requests)
            if (var(r.url(), QStringLiteral("action")) == action)
                out << r;
        return out;
    }

    // Reads the list from the settings store and not from the model, so comparing the two shows
    // that the controller saved what it holds in memory.
    static QList<DBTableReference> storedTables()
    {
        return SettingsStore::records<DBTableReference>(
            StorageController::getInstance().store().value(QStringLiteral("localDBTables")));
    }

    // Joins both lines of the popup so that one comparison covers them. A finished update reads
    // "[configSuccessHeadline]|[configSuccessSubline]", because init() installs texts that show
    // their own keys.
    static QString popupText()
    {
        return dc().popup()->headline() + QLatin1Char('|') + dc().popup()->subline();
    }

    // clearDB() returns before the file is gone. Waiting for the closed connection and then for
    // the missing file keeps one test's rows from turning up in the next test's database.
    static void resetDatabase()
    {
        dc().clearDB();
        QTRY_VERIFY_WITH_TIMEOUT(dc().connection()->state() == SqlConnection::State::Closed, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dc().databasePath()), 60000);
    }

    // Fills a small search fixture directly: people with a city from a language-dependent lookup table.
    // The table name holds a blank and a double quote, so only quoted identifiers reach it.
    static void fillSearchFixture()
    {
        openDatabase();
        sql(QStringLiteral(
            "CREATE TABLE \"my \"\"people\"\"\" (id INTEGER PRIMARY KEY, name TEXT, city INTEGER)"));
        // A city has one row per language under the same lid. The order_id drives the sorting, and
        // parent_lid links a city to another one: Bonn has 10, the lid of Berlin.
        sql(QStringLiteral("CREATE TABLE city (lid INTEGER, lang_id INTEGER, value TEXT, order_id INTEGER, "
                           "parent_lid INTEGER)"));
        // Searches name only tables that the update made.
        model().localDBTables = {DBTableReference{QStringLiteral("my \"people\""), 1, 0, 0},
                                 DBTableReference{QStringLiteral("city"), 2, 0, 0}};
        // "Anna Berg" and "anna" differ in case to show that text matching ignores it, and the
        // apostrophe in "O'Brien" would end an SQL string if a typed value were pasted into the
        // statement.
        const QList<QVariantList> people = {{1, "Anna Berg", 10},
                                            {2, "Bernd Anker", 20},
                                            {3, "Carla", 10},
                                            {4, "O'Brien", 30},
                                            {5, "anna", 20}};
        for (const QVariantList &p : people)
            sql(QStringLiteral("INSERT INTO \"my \"\"people\"\"\" (id, name, city) VALUES (?, ?, ?)"), p);
        // lang 1: names; lang 2: the same cities in another language; one row with an empty value.
        const QList<QVariantList> cities = {{10, 1, "Berlin", 2, 0},     {20, 1, "Aachen", 1, 0},
                                            {30, 1, "Bonn", 1, 10},      {40, 1, "", 0, 0},
                                            {41, 1, QVariant(), 0, 0},   {10, 2, "Berlino", 1, 0},
                                            {20, 2, "Aquisgrana", 2, 0}, {30, 2, "Bonna", 3, 10}};
        for (const QVariantList &c : cities)
            sql(QStringLiteral(
                    "INSERT INTO city (lid, lang_id, value, order_id, parent_lid) VALUES (?, ?, ?, ?, ?)"),
                c);
    }

    // The mode argument is placed inside the db element: an empty one leaves the mode out, which
    // means a local search. Both view columns come from the people table, but only city names a
    // lookup table, so its number is replaced by a text. The limit of 10 is above the five people,
    // so it never cuts a result here.
    static XmlElement searchField(const QString &mode)
    {
        return XmlElement::parse(
            QStringLiteral("<field><id>f42</id><type>dbsearch</type><db>%1<max_results>10</max_results>"
                           "<tables><table><name>my \"people\"</name></table></tables>"
                           "<view><detail><column><col>name</col><table>my \"people\"</table></column>"
                           "<column><col>city</col><table>my \"people\"</table>"
                           "<lang_lookup_table>city</lang_lookup_table></column></detail></view>"
                           "</db></field>")
                .arg(mode));
    }

    // Takes a list index, not a language id: index 0 selects lang_id 1, index 1 selects lang_id 2,
    // and -1 selects none. The list is filled first so that the index has something to refer to.
    static void selectLanguage(int index)
    {
        model().languages->setItems(
            {XmlElement::parse(QStringLiteral("<language lang=\"en-GB\" lang_id=\"1\"/>")),
             XmlElement::parse(QStringLiteral("<language lang=\"it-IT\" lang_id=\"2\"/>"))});
        model().setLangSelected(index);
    }

    // ---- the stand-in server ------------------------------------------------------------------------------

    DemoServer m_standIn;

    // Started by the first test that needs it; it runs until the suite ends.
    bool standInStarted() const { return m_standIn.port() != 0; }
    // Can be called by each integration test; after the first successful start it returns at once,
    // because the port is then no longer 0.
    void startStandIn()
    {
        if (standInStarted())
            return;
        QVERIFY2(m_standIn.start(), qPrintable(m_standIn.errorText()));
    }

    // One fault, for the next data reply only.
    void faultNextDataReply(const QString &mode)
    {
        // The fault is tied to the getdata action, so the table list and the creation still
        // succeed and the fault meets a table that exists and is about to be filled. The last
        // argument limits it to one reply, which lets the following update recover.
        QVERIFY2(m_standIn.setFault(QStringLiteral("get_config_db.php:getdata"), mode, QString(), 1),
                 qPrintable(m_standIn.errorText()));
    }

    // The app as the sample customer's user "anna" sees it, on the real wire.
    void useStandIn()
    {
        // The server must be running before its address is read below.
        startStandIn();
        // Takes the scripted network away so that requests really leave over HTTP. cleanup() puts
        // it back, also after a failed test.
        Http::getInstance().setManager(nullptr);
        model().serverURL = m_standIn.baseUrl();
        model().user = QStringLiteral("anna");
        // The model holds the SHA-256 digest in hex, not the password as typed, and the digest is
        // what the requests carry.
        model().password = QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayLiteral("fair2026"), QCryptographicHash::Sha256).toHex());
        model().languages->setItems(
            {XmlElement::parse(QStringLiteral("<language lang=\"de-DE\" lang_id=\"1\"/>")),
             XmlElement::parse(QStringLiteral("<language lang=\"en-GB\" lang_id=\"2\"/>"))});
        // Index 1 is lang_id 2, English in this list. The order differs from the one in
        // selectLanguage(), where index 0 is English.
        model().setLangSelected(1);
    }

    // Takes a search definition from the sample sheets in the source tree, so the tests use the
    // same definitions the demo server offers. Callers check the result with isNull() before they
    // use it.
    static XmlElement sampleField(const QString &sheetFile, const QString &fieldId)
    {
        const XmlElement sheet = XmlElement::parse(
            TestEnv::readFile(QStringLiteral(BOOTHWISE_SOURCE_DIR "/tools/demo-server/sample/sheets/") +
                              sheetFile)
                .toUtf8());
        return sheet.sub(Xml::findDescendant(sheet.node(), "field", "id", fieldId));
    }

    // Maps the name of each recorded table to its real row count, to be compared with the
    // announced entries and with the counts after another run. The names are quoted, since they
    // come from the server.
    static QMap<QString, int> tableCounts()
    {
        QMap<QString, int> out;
        for (const DBTableReference &ref : std::as_const(model().localDBTables))
            out.insert(ref.name, count(DatabaseController::quoteIdentifier(ref.name)));
        return out;
    }

private slots:
    // Runs once, before any test. The network belongs to this object through its parent, and the
    // popup is checked here because the tests use it without asking whether it exists.
    void initTestCase()
    {
        TestEnv::isolate();
        net = new FakeNetwork(this);
        model().appVersion = QStringLiteral("2.0.0");
        QVERIFY(dc().popup());
    }

    void init()
    {
        QVERIFY(AppState::reset());
        // Set before resetDatabase() and the test itself, so nothing in them can reach a real
        // network through the HTTP layer.
        Http::getInstance().setManager(net);
        model().local = TestEnv::keyLocalization(KEYS);
        model().serverURL = QStringLiteral("https://customer.example");
        // The blank here and the plus and percent signs in the password are there to make the
        // encoding of the credentials visible in the recorded requests.
        model().user = QStringLiteral("anna b");
        model().password = QStringLiteral("ab12+%");
        resetDatabase();
        StorageController::getInstance().saveDB();
        // clearDB(), called through resetDatabase(), leaves this flag false, so it has to be
        // switched on again after the reset.
        model().dbEnabled = true;
        net->requests.clear();
        server = FakeDbServer();
        // Captures the test object and not the server's present value, so tables that a test sets
        // after init() are the ones answered.
        net->handler = [this](const FakeRequest &r) { return server.answer(r); };
        selectLanguage(0);
        TestEnv::clearLog();
    }

    // ---- update ----------------------------------------------------------------------------------------

    void update_createsFillsAndVerifiesTables()
    {
        server.tables = {
            {"1", "person", "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT)", 1700, 3,
             inserts("person", 1, 3)},
            // A name that needs quoting in the row-count check.
            {"2", "odd \"name\"", "CREATE TABLE \"odd \"\"name\"\"\" (id INTEGER PRIMARY KEY, name TEXT)",
             1800, 2, inserts("\"odd \"\"name\"\"\"", 1, 2)},
        };
        // Created before the update starts, because a spy records only signals sent during its
        // lifetime.
        QSignalSpy changed(&dc(), &DatabaseController::databaseEvent);
        runUpdate();

        QCOMPARE(popupText(), QStringLiteral("[configSuccessHeadline]|[configSuccessSubline]"));
        QVERIFY(model().dbReady);
        // "en-GB" short date and short time.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                     .match(model().lastUpdate)
                     .hasMatch(),
                 qPrintable(model().lastUpdate));
        // Two tables were filled, yet one event is sent: it stands for the whole update and not
        // for a table.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<DatabaseEvent>().type, DatabaseEvent::DATA_CHANGED);
        // A reference reads name, id, stamp, entries. The id is a text on the wire and a number
        // here.
        QCOMPARE(model().localDBTables,
                 (QList<DBTableReference>{{"person", 1, 1700, 3}, {"odd \"name\"", 2, 1800, 2}}));
        QCOMPARE(count("person"), 3);
        QCOMPARE(count("\"odd \"\"name\"\"\""), 2);

        // The wire: the list request with version, creations and data requests without it.
        const QList<FakeRequest> list = requestsWith("getlist");
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().url().toString(QUrl::RemoveQuery),
                 QStringLiteral("https://customer.example/manager/dorvella/get_config_db.php"));
        // var() undoes one layer of encoding and another is still there, so the credentials are
        // encoded twice: "anna b" becomes "anna%20b" and travels as "anna%2520b". The password's
        // percent sign shows the same, while its plus sign is left alone by the first pass.
        QCOMPARE(var(list.first().url(), "user"), QStringLiteral("anna%20b"));
        QCOMPARE(var(list.first().url(), "pw"), QStringLiteral("ab12+%25"));
        QCOMPARE(var(list.first().url(), "version"), QStringLiteral("2.0.0"));
        for (const FakeRequest &r : requestsWith("getcreations") + requestsWith("getdata"))
            QVERIFY(!hasVar(r.url(), "version"));
        QCOMPARE(requestsWith("getcreations").size(), 2);
        // Neither table has been filled before, so both ask for everything with stamp 0.
        for (const FakeRequest &r : requestsWith("getdata"))
            QCOMPARE(var(r.url(), "last_update_date"), QStringLiteral("0"));

        QCOMPARE(storedTables(), model().localDBTables);
        const QString log = TestEnv::logText();
        for (const char *line : {"DatabaseController: getConfig", "DatabaseController: getDBConfigComplete",
                                 "DatabaseController: dbComplete"})
            QVERIFY2(log.contains(QLatin1String(line)), line);
        QVERIFY(log.contains(
            "DatabaseController: url:https://customer.example/manager/dorvella/get_config_db.php\n"));
    }

    void update_secondRunSendsStoredStampAndCreatesNothing()
    {
        server.tables = {{"7", "person", "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT)", 100, 2,
                          inserts("person", 1, 2)}};
        runUpdate();
        QVERIFY(model().dbReady);
        net->requests.clear();
        server.tables[0].date = 200;
        // The total after the update: two rows from the first run plus the new one. The count
        // check compares it with the whole table and not with the single statement sent.
        server.tables[0].entries = 3;
        server.tables[0].sql = inserts("person", 3, 1);
        runUpdate();
        // Table 7 is in the local list from the first run, so its creation statement is not asked
        // for again, and the stamp stored then goes out with the data request.
        QVERIFY(requestsWith("getcreations").isEmpty());
        QCOMPARE(var(requestsWith("getdata").first().url(), "last_update_date"), QStringLiteral("100"));
        QCOMPARE(var(requestsWith("getdata").first().url(), "table_id"), QStringLiteral("7"));
        QCOMPARE(model().localDBTables.first(), (DBTableReference{"person", 7, 200, 3}));
        QCOMPARE(count("person"), 3);
    }

    void update_dataAnswerWithoutStatementsTakesStampAndSkipsCheck()
    {
        // The announced count (9) would fail a check; without statements there is none.
        server.tables = {{"3", "empty", "CREATE TABLE empty (id INTEGER)", 55, 9, {}}};
        runUpdate();
        QVERIFY(model().dbReady);
        // The stamp 55 and the announced 9 are taken over although the table holds no row, since
        // an answer without statements means that there is nothing to apply.
        QCOMPARE(model().localDBTables.first(), (DBTableReference{"empty", 3, 55, 9}));
    }

    void update_countMismatchShowsErrorAndKeepsStamp()
    {
        // Announces five rows but delivers three, so every statement succeeds and the fault shows
        // only in the final count.
        server.tables = {{"1", "person", "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT)", 500, 5,
                          inserts("person", 1, 3)}};
        // Set to true beforehand, because a flag that was false already could not show whether the
        // failure left it alone.
        model().dbReady = true;
        QSignalSpy changed(&dc(), &DatabaseController::databaseEvent);
        runUpdate();
        QCOMPARE(popupText(), QStringLiteral("[error]|DB verification error"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(model().dbReady); // unchanged by a failed count
        // The rows were undone and the stamp not taken over; the created table is kept and stored.
        QCOMPARE(model().localDBTables, (QList<DBTableReference>{{"person", 1, 0, 0}}));
        QCOMPARE(storedTables(), (QList<DBTableReference>{{"person", 1, 0, 0}}));
        QCOMPARE(count("person"), 0);

        // The server mends its data: the next update asks again from stamp 0 and creates nothing.
        server.tables[0].entries = 3;
        // Cleared so that the checks below see the second run's requests and not the creation
        // request of the first.
        net->requests.clear();
        runUpdate();
        QCOMPARE(popupText(), QStringLiteral("[configSuccessHeadline]|[configSuccessSubline]"));
        QVERIFY(requestsWith("getcreations").isEmpty());
        QCOMPARE(var(requestsWith("getdata").first().url(), "last_update_date"), QStringLiteral("0"));
        QCOMPARE(count("person"), 3);
    }

    // Each row supplies one statement that has to fail and a pattern for the message. The pattern
    // is read as a regular expression, so "authoriz|within a transaction" accepts either wording.
    // Apart from the misspelt table name, the statements reach for files, extensions, settings or
    // the transaction itself.
    void update_failedStatement_data()
    {
        QTest::addColumn<QString>("badStatement");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax") << "INSERT INTO persn VALUES (1)"
                                << "no such table: persn";
        QTest::newRow("attach") << "ATTACH DATABASE '" + QDir::tempPath() + "/evil.db' AS evil"
                                << "not authorized";
        QTest::newRow("vacuum-into") << "VACUUM INTO '" + QDir::tempPath() + "/copy.db'"
                                     << "authoriz|within a transaction";
        QTest::newRow("load_extension") << "SELECT load_extension('libevil')"
                                        << "not authorized";
        QTest::newRow("fts3_tokenizer") << "SELECT fts3_tokenizer('simple')"
                                        << "not authorized";
        // The update's transaction is the app's: the server's statements neither end nor nest it.
        QTest::newRow("commit") << "COMMIT"
                                << "not authorized";
        QTest::newRow("end") << "END"
                             << "not authorized";
        QTest::newRow("rollback") << "ROLLBACK"
                                  << "not authorized";
        QTest::newRow("begin") << "BEGIN"
                               << "not authorized";
        QTest::newRow("savepoint") << "SAVEPOINT s"
                                   << "not authorized";
        QTest::newRow("pragma-temp-store-directory")
            << "PRAGMA temp_store_directory = '" + QDir::tempPath() + "'"
            << "not authorized";
        QTest::newRow("pragma-journal-mode") << "PRAGMA journal_mode = OFF"
                                             << "not authorized";
    }

    void update_failedStatement()
    {
        QFETCH(QString, badStatement);
        QFETCH(QString, message);
        // The bad statement stands between row 1 and rows 2 and 3. Row 1 is in the table when the
        // failure comes, so the count of 0 further down shows a rollback and not just an early
        // stop.
        server.tables = {{"1", "person", "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT)", 500, 3,
                          inserts("person", 1, 1) + QStringList{badStatement} + inserts("person", 2, 2)}};
        model().dbReady = true;
        QSignalSpy changed(&dc(), &DatabaseController::databaseEvent);
        runUpdate();
        QVERIFY2(dc().popup()->subline().contains(QRegularExpression(message)), qPrintable(popupText()));
        QCOMPARE(dc().popup()->headline(), QStringLiteral("[error]"));
        // A failing statement clears the flag, whereas a wrong row count leaves it as it was.
        QVERIFY(!model().dbReady);
        QCOMPARE(changed.count(), 0);
        QVERIFY(TestEnv::logText().contains(QStringLiteral("DatabaseController: SQL Error: ")));
        QVERIFY(TestEnv::logText().contains(QStringLiteral(" Statement: ") + badStatement));
        QCOMPARE(count("person"), 0);
        // The table itself outlives the rollback and is recorded with stamp 0. That is why the
        // second update below can fill it without creating it again.
        QCOMPARE(model().localDBTables, (QList<DBTableReference>{{"person", 1, 0, 0}}));
        // The refused statements must not have had an effect on the disk before they were refused,
        // so the files they name may not exist.
        QVERIFY(!QFile::exists(QDir::tempPath() + "/evil.db"));
        QVERIFY(!QFile::exists(QDir::tempPath() + "/copy.db"));

        // After the failure the next update neither fails on "table exists" nor keeps half a table.
        server.tables[0].sql = inserts("person", 1, 3);
        runUpdate();
        QCOMPARE(popupText(), QStringLiteral("[configSuccessHeadline]|[configSuccessSubline]"));
        QVERIFY(model().dbReady);
        QCOMPARE(count("person"), 3);
    }

    // failAt is the index of the statement to spoil among the 500 of the second table, from the
    // first (0) to the last (499). With -1 none is spoilt, and the announced count is wrong
    // instead.
    void update_failureInLaterTable_rollsBackThatTableOnly_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<bool>("countMismatch");
        QTest::newRow("first-statement") << 0 << false;
        QTest::newRow("mid-table") << 250 << false;
        QTest::newRow("last-statement") << 499 << false;
        QTest::newRow("row-count") << -1 << true;
    }

    void update_failureInLaterTable_rollsBackThatTableOnly()
    {
        QFETCH(int, failAt);
        QFETCH(bool, countMismatch);
        // Needed for the second update: the first table then asks with stamp 100 and gets nothing.
        // Were its 400 statements sent again, they would break the primary key.
        server.honourStamps = true;
        QStringList second = inserts("place", 1, 500);
        // Row 9999 without a name violates the NOT NULL rule of the second table, so the failure
        // comes from the data and not from the syntax.
        if (failAt >= 0)
            second[failAt] = QStringLiteral("INSERT INTO place (id, name) VALUES (9999, NULL)");
        server.tables = {
            {"1", "person", "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT)", 100, 400,
             inserts("person", 1, 400)},
            {"2", "place", "CREATE TABLE place (id INTEGER PRIMARY KEY, name TEXT NOT NULL)", 200,
             countMismatch ? 501 : 500, second},
            {"3", "thing", "CREATE TABLE thing (id INTEGER PRIMARY KEY, name TEXT)", 300, 2,
             inserts("thing", 1, 2)},
        };
        model().dbReady = true;
        runUpdate();
        QCOMPARE(dc().popup()->headline(), QStringLiteral("[error]"));
        // The table before keeps its rows and its stamp; the failed one neither; the one after is not
        // reached.
        QCOMPARE(count("person"), 400);
        QCOMPARE(count("place"), 0);
        QCOMPARE(model().localDBTables,
                 (QList<DBTableReference>{{"person", 1, 100, 400}, {"place", 2, 0, 0}}));
        // The third table does not even exist, which shows that a table is created when its turn
        // comes and not together with the others at the start.
        QVERIFY(!tableExists("thing"));
        // Both kinds of failure undo the table, but the flag tells them apart: it stays true after
        // a wrong count and turns false after a failed statement.
        QCOMPARE(model().dbReady, countMismatch);
        if (!countMismatch)
            QVERIFY(TestEnv::logText().contains(QStringLiteral("NOT NULL constraint failed: place.name")));
        // Nothing is left open: the next update finishes the job from the stamps it has.
        server.tables[1].sql = inserts("place", 1, 500);
        // Puts the announced count right for the row-count case, which had 501; in the other cases
        // it was 500 already.
        server.tables[1].entries = 500;
        net->requests.clear();
        runUpdate();
        QCOMPARE(popupText(), QStringLiteral("[configSuccessHeadline]|[configSuccessSubline]"));
        // The requests follow the table order. The first table asks from the stamp it kept, the
        // second from 0, because its stamp was never taken over.
        QCOMPARE(var(requestsWith("getdata").at(0).url(), "last_update_date"), QStringLiteral("100"));
        QCOMPARE(var(requestsWith("getdata").at(1).url(), "last_update_date"), QStringLiteral("0"));
        QCOMPARE(count("place"), 500);
        QCOMPARE(count("thing"), 2);
    }

    void update_restartedWhileTableRuns_endsWithEachRowOnce()
    {
        server.honourStamps = true;
        // With 20000 statements the update is still busy when the test starts it again.
        server.tables = {{"1", "person", "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT)", 100,
                          20000, inserts("person", 1, 20000)}};
        openDatabase();
        dc().getDBConfig();
        // Started again while the table's statements run (or just after): the first run's rows are either
        // rolled back or committed with their stamp, never applied twice.
        QVERIFY(waitUntil([] { return dc().popup()->isProgressVisible() || !dc().isUpdating(); }));
        // Guards the test itself: had the first run ended already, the restart would not interrupt
        // anything.
        QVERIFY(dc().isUpdating());
        dc().getDBConfig();
        QVERIFY(waitUntil([] { return !dc().isUpdating(); }));
        QCOMPARE(popupText(), QStringLiteral("[configSuccessHeadline]|[configSuccessSubline]"));
        QVERIFY(model().dbReady);
        // Holds for either outcome of the first run. Rolled back, it leaves stamp 0 and the second
        // run inserts all rows; committed, it leaves stamp 100 and the server sends none. A
        // mixture would break the primary key or the count.
        QCOMPARE(count("person"), 20000);
        QCOMPARE(model().localDBTables, (QList<DBTableReference>{{"person", 1, 100, 20000}}));
    }

    // A creation statement that opens a transaction would leave the connection inside it after a
    // "successful" update.
    void update_transactionAsCreationFailsAndLeavesNoTransaction_data()
    {
        QTest::addColumn<QString>("createSql");
        QTest::newRow("begin") << "BEGIN";
        QTest::newRow("begin-exclusive") << "BEGIN EXCLUSIVE";
        QTest::newRow("savepoint") << "SAVEPOINT s";
        QTest::newRow("commit") << "COMMIT";
        QTest::newRow("pragma") << "PRAGMA temp_store_directory = '" + QDir::tempPath() + "'";
    }
    void update_transactionAsCreationFailsAndLeavesNoTransaction()
    {
        QFETCH(QString, createSql);
        // The statement under test takes the place of the creation statement. Since it must be
        // refused there, the empty data list never comes into play.
        server.tables = {{"1", "person", createSql, 1, 0, {}}};
        model().dbReady = true;
        runUpdate();
        QCOMPARE(dc().popup()->headline(), QStringLiteral("[error]"));
        QVERIFY2(dc().popup()->subline().contains(QStringLiteral("not authorized")), qPrintable(popupText()));
        QVERIFY(!model().dbReady);
        // A creation that failed leaves no entry in the list, and no data is requested for a table
        // that does not exist.
        QVERIFY(model().localDBTables.isEmpty());
        QVERIFY(requestsWith("getdata").isEmpty());
        // No transaction is open: the app can start and end its own.
        sql(QStringLiteral("BEGIN"));
        sql(QStringLiteral("COMMIT"));
    }

    void update_failedCreationIsNotRecorded()
    {
        // The keyword is misspelt, so SQLite rejects the statement as a syntax error.
        server.tables = {{"1", "person", "CREATE TABL person (id)", 1, 0, {}}};
        runUpdate();
        QCOMPARE(dc().popup()->headline(), QStringLiteral("[error]"));
        QVERIFY(model().localDBTables.isEmpty());
        QVERIFY(requestsWith("getdata").isEmpty());
    }

    // Crosses the three actions with four kinds of failure and adds a refused connection for the
    // list, thirteen rows in all.
    void update_requestFailureMovesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("kind"); // 0 HTTP 500, 1 not XML, 2 empty, 3 stall, 4 network error
        for (const char *action : {"getlist", "getcreations", "getdata"}) {
            QTest::newRow((QByteArray(action) + "-500").constData()) << action << 0;
            QTest::newRow((QByteArray(action) + "-malformed").constData()) << action << 1;
            QTest::newRow((QByteArray(action) + "-empty").constData()) << action << 2;
            QTest::newRow((QByteArray(action) + "-stall").constData()) << action << 3;
        }
        QTest::newRow("getlist-network") << "getlist" << 4;
    }

    void update_requestFailureMovesNothing()
    {
        QFETCH(QString, action);
        QFETCH(int, kind);
        server.tables = {{"1", "person", "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT)", 500, 1,
                          inserts("person", 1, 1)}};
        server.failAction = action;
        switch (kind) {
        case 0:
            // The body is a valid table list, so the status 500 alone has to make the request
            // fail.
            server.failure = FakeResponse::ok(
                "<result><db_tables><db_table><id>1</id></db_table></db_tables></result>", 500);
            break;
        case 1:
            server.failure = FakeResponse::ok("<result><db_tables><db_table><id>1</id>");
            break;
        case 2:
            server.failure = FakeResponse::ok("");
            break;
        case 3:
            server.failure = FakeResponse::stall();
            // Shortens the wait for a silent server to 100 ms, so the stalled rows end quickly.
            Http::getInstance().setStallTimeoutMs(100);
            break;
        default:
            server.failure = FakeResponse::fail(QNetworkReply::ConnectionRefusedError, "Connection refused");
        }
        model().dbReady = true;
        model().lastUpdate = QStringLiteral("before");
        QSignalSpy changed(&dc(), &DatabaseController::databaseEvent);
        runUpdate();
        // Every kind of failure ends in the same message; the details go to the log.
        QCOMPARE(popupText(), QStringLiteral("[error]|[connectionError] (dbServiceError)"));
        QCOMPARE(model().lastUpdate, QStringLiteral("before"));
        // A failed request clears the flag, unlike an empty table list or a wrong row count.
        QVERIFY(!model().dbReady);
        QCOMPARE(changed.count(), 0);
        const QString log = TestEnv::logText();
        QVERIFY(log.contains(QStringLiteral("DatabaseController: dbServiceError: ")));
        // The failed address carried the credentials, so neither the name of the password variable
        // nor the start of its value may show up in the log.
        QVERIFY(!log.contains(QStringLiteral("pw=")));
        QVERIFY(!log.contains(QStringLiteral("ab12")));
        // Nothing moved forward: no stamp, no rows.
        for (const DBTableReference &ref : std::as_const(model().localDBTables))
            QCOMPARE(ref.date, 0);
        // The table exists only when the data request was the one that failed; with the list or
        // the creation failing, the update never got far enough to make it.
        if (tableExists("person"))
            QCOMPARE(count("person"), 0);
    }

    void update_emptyTableListLeavesReadyAsItWas()
    {
        model().dbReady = true;
        // The fresh server has no tables, so the list answer is valid but empty. It is reported as
        // an error of its own and does not touch the ready flag.
        runUpdate();
        QCOMPARE(popupText(), QStringLiteral("[error]|[dberrornotables]"));
        QVERIFY(model().dbReady);
        QVERIFY(TestEnv::logText().contains("DatabaseController: Error: no tables in config"));
    }

    void update_contentErrorsShowContentConnectionError()
    {
        server.tables = {{"1", "t", "CREATE TABLE t (id INTEGER)", 1, 0, {}}};
        ContentController::getInstance().hadErrors = true;
        runUpdate();
        // Taken back before the first check, because a failing check leaves the test at once and
        // the flag, held by a singleton, would reach the following tests.
        ContentController::getInstance().hadErrors = false;
        QCOMPARE(popupText(), QStringLiteral("[error]|[contentConnectionError]"));
        // The update itself succeeded. The earlier content errors change only the message, so the
        // flag and the time of the update are still set.
        QVERIFY(model().dbReady);
        QVERIFY(!model().lastUpdate.isEmpty());
    }

    void update_withoutConnectionOpensFirst()
    {
        server.tables = {{"1", "t", "CREATE TABLE t (id INTEGER)", 1, 0, {}}};
        QCOMPARE(dc().connection()->state(), SqlConnection::State::Closed);
        QSignalSpy changed(&dc(), &DatabaseController::databaseEvent);
        // Called without openDatabase(), on the connection that init() left closed, so the
        // controller has to open the database itself and then go on with the update.
        dc().getDBConfig();
        QVERIFY(changed.wait(60000));
        QVERIFY(model().dbReady);
    }

    void clearDB_deletesFileListAndFlags()
    {
        server.tables = {{"1", "t", "CREATE TABLE t (id INTEGER)", 1, 0, {}}};
        runUpdate();
        QVERIFY(QFile::exists(dc().databasePath()));
        dc().clearDB();
        // The list and both flags change before clearDB() returns, whereas the file disappears
        // later and has to be waited for.
        QVERIFY(model().localDBTables.isEmpty());
        QVERIFY(!model().dbEnabled);
        QVERIFY(!model().dbReady);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dc().databasePath()), 60000);
        // Right after a clear the database opens anew, empty.
        openDatabase();
        QVERIFY(!tableExists("t"));
    }

    // The fraction is cut towards zero, so -3.7 gives -3 and not -4. Text after the digits makes
    // the whole value 0. Beyond 32 bits the value wraps: 4294967297 is 2 to the power of 32 plus
    // 1, which leaves 1.
    void toInt32_cutsFractionAndReadsNonNumbersAsZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("whole") << "1700" << 1700;
        QTest::newRow("fraction") << "12.9" << 12;
        QTest::newRow("negative-fraction") << "-3.7" << -3;
        QTest::newRow("blanks") << " 7 " << 7;
        QTest::newRow("text") << "abc" << 0;
        QTest::newRow("trailing-text") << "12abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("beyond-32-bit") << "4294967297" << 1;
    }

    void toInt32_cutsFractionAndReadsNonNumbersAsZero()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(DatabaseController::toInt32(text), value);
    }

    void openFailure_showsErrorAndReturnsIdleMode()
    {
        // A folder where the file should be: the connection cannot open.
        QVERIFY(QDir().mkpath(dc().databasePath()));
        model().dbReady = true;
        dc().getDBConfig();
        // Waits for the flag that was set to true above, because here its change to false marks
        // the failed opening.
        QVERIFY(waitUntil([] { return !model().dbReady; }));
        QCOMPARE(dc().popup()->headline(), QStringLiteral("[error]"));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("DatabaseController: SQL Error: ")));
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::Normal);
        // The database is opened before the server is asked, so a failed opening sends nothing.
        QVERIFY(net->requests.isEmpty());
        // Removes the folder so that the path is free for the database file of the next test.
        QVERIFY(QDir().rmdir(dc().databasePath()));
    }

    // ---- queries ---------------------------------------------------------------------------------------

    void localSearch_matches_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("wildcard");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("left") << "TextInput"
                              << "left"
                              << "anker" << QStringList{"Bernd Anker"};
        QTest::newRow("right") << "TextInput"
                               << "right"
                               << "ann" << QStringList{"Anna Berg", "anna"};
        QTest::newRow("both") << "TextInput"
                              << "both"
                              << "er" << QStringList{"Anna Berg", "Bernd Anker"};
        QTest::newRow("none") << "TextInput"
                              << "none"
                              << "ANNA" << QStringList{"anna"};
        QTest::newRow("none-partial") << "TextInput"
                                      << "none"
                                      << "Ann" << QStringList{};
        QTest::newRow("quote-bound") << "TextInput"
                                     << "both"
                                     << "'Bri" << QStringList{"O'Brien"};
        QTest::newRow("injection-bound") << "TextInput"
                                         << "both"
                                         << "' OR 1=1 --" << QStringList{};
        QTest::newRow("dropdown-ignores-wildcard") << "Dropdown"
                                                   << "both"
                                                   << "10" << QStringList{"Anna Berg", "Carla"};
        QTest::newRow("dropdown-not-like") << "Dropdown"
                                           << "none"
                                           << "1" << QStringList{};
    }

    void localSearch_matches()
    {
        QFETCH(QString, type);
        QFETCH(QString, wildcard);
        QFETCH(QString, value);
        QFETCH(QStringList, names);
        fillSearchFixture();
        const QString col =
            type == QLatin1String("Dropdown") ? QStringLiteral("city") : QStringLiteral("name");
        QSignalSpy results(&dc(), &DatabaseController::databaseEvent);
        dc().search({DBSearchObject{"my \"people\"", col, value, type, wildcard}}, searchField(QString()));
        QVERIFY(results.wait(60000));
        const DatabaseEvent event = results.first().first().value<DatabaseEvent>();
        QCOMPARE(event.type, DatabaseEvent::SEARCH_RESULT);
        // A search without hits still sends its event, but without a result, so listeners have to
        // test for one before they read it.
        if (names.isEmpty()) {
            QVERIFY(!event.result.has_value());
            return;
        }
        QVERIFY(event.result.has_value());
        QStringList got;
        for (const QVariantMap &row : *event.result) {
            // The row holds the two view columns and the id, which is named after its table so
            // that ids of several tables could not collide. A QVariantMap returns its keys sorted,
            // which gives the order here.
            QCOMPARE(row.keys(), (QStringList{"city", "my \"people\"_id", "name"}));
            got << row.value("name").toString();
        }
        // Both lists are sorted before the comparison, so the test does not depend on the order in
        // which the database returns the rows.
        got.sort();
        names.sort();
        QCOMPARE(got, names);
        // The statement is logged with its placeholders; the typed value is bound, not pasted.
        const QString log = TestEnv::logText();
        const QString prefix = QStringLiteral("DatabaseController: SQL statement:");
        // A missing log line gives index -1, and adding the length of the prefix, 34, gives 33.
        // The check below requires at least 34, so it catches that case.
        const int at = int(log.indexOf(prefix + QStringLiteral("SELECT "))) + int(prefix.size());
        QVERIFY(at >= prefix.size());
        const QString statement = log.mid(at, log.indexOf(QLatin1Char('\n'), at) - at);
        QVERIFY(statement.contains(QStringLiteral("FROM \"my \"\"people\"\"\", \"city\"")));
        QVERIFY(statement.contains(type == QLatin1String("Dropdown") ? QStringLiteral(".\"city\" = ?")
                                                                     : QStringLiteral(".\"name\" LIKE ?")));
        QVERIFY(!statement.contains(value));
    }

    void localSearch_detailColumnsTakeLookupValueOfCurrentLanguage()
    {
        fillSearchFixture();
        selectLanguage(1);
        QSignalSpy results(&dc(), &DatabaseController::databaseEvent);
        // Two criteria, both must hold; a mode other than "remote" searches locally.
        dc().search({DBSearchObject{"my \"people\"", "name", "a", "TextInput", "both"},
                     DBSearchObject{"my \"people\"", "city", "20", "Dropdown", "none"}},
                    searchField(QStringLiteral("<mode>local</mode>")));
        QVERIFY(results.wait(60000));
        const auto rows = *results.first().first().value<DatabaseEvent>().result;
        // "Bernd Anker" and "anna" both contain an a and live in city 20. "Anna Berg" and "Carla"
        // fit the name but live in city 10, which shows that the criteria are joined with AND.
        QCOMPARE(rows.size(), 2);
        for (const QVariantMap &row : rows)
            QCOMPARE(row.value("city").toString(), QStringLiteral("Aquisgrana"));
        QVERIFY(net->requests.isEmpty());
    }

    void localSearch_failureShowsPopupOnly()
    {
        openDatabase();
        model().dbReady = true;
        // Puts a known text into the popup, so the wait below cannot be satisfied by an error
        // headline that was there before the search.
        dc().popup()->showMsg(QStringLiteral("before"));
        QSignalSpy results(&dc(), &DatabaseController::databaseEvent);
        dc().search({DBSearchObject{"my \"people\"", "name", "a", "TextInput", "both"}},
                    searchField(QString()));
        QTRY_COMPARE_WITH_TIMEOUT(dc().popup()->headline(), QStringLiteral("[error]"), 60000);
        QVERIFY(dc().popup()->subline().contains(QStringLiteral("no such table")));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("DatabaseController: localSearchError: ")));
        QCOMPARE(results.count(), 0);
        // A failed search leaves the flag alone, while a failed query for the options of a search
        // field clears it.
        QVERIFY(model().dbReady);
    }

    // In English, Aachen and Bonn share order_id 1 and so sort by name, ahead of Berlin with 2.
    // Without a parent all cities count, including Bonn, which has one; parent 10 leaves Bonn
    // alone.
    void getSearchFieldData_rows_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QStringList>("values");
        // Ordered by order_id, then value; empty and missing values left out.
        QTest::newRow("all") << 0 << "" << QStringList{"Aachen", "Bonn", "Berlin"};
        QTest::newRow("parent") << 0 << "10" << QStringList{"Bonn"};
        QTest::newRow("parent-none") << 0 << "99" << QStringList{};
        QTest::newRow("other-language") << 1 << "" << QStringList{"Berlino", "Aquisgrana", "Bonna"};
        // No language selected: the language id binds as NULL, which no row has.
        QTest::newRow("no-selection") << -1 << "" << QStringList{};
        // A parent lid that is no number binds as NULL too.
        QTest::newRow("parent-not-a-number") << 0 << "10abc" << QStringList{};
    }

    void getSearchFieldData_rows()
    {
        QFETCH(int, language);
        QFETCH(QString, parent);
        QFETCH(QStringList, values);
        fillSearchFixture();
        selectLanguage(language);
        const XmlElement field = XmlElement::parse(QStringLiteral(
            "<db><searchfield><lang_lookup_table>city</lang_lookup_table></searchfield></db>"));
        const XmlElement criterion = field.sub(field.node().child("searchfield"));
        QSignalSpy results(&dc(), &DatabaseController::databaseSearchFieldEvent);
        dc().getSearchFieldData(criterion, parent);
        QVERIFY(results.wait(60000));
        const auto event = results.first().first().value<DatabaseSearchFieldEvent>();
        QCOMPARE(event.type, DatabaseSearchFieldEvent::SEARCH_FIELD_RESULT);
        // The event hands back the element that was passed in, so a receiver with several search
        // fields can tell which one the options belong to.
        QVERIFY(event.fieldData == criterion);
        QStringList got;
        for (const QVariantMap &row : event.result)
            got << row.value("value").toString();
        QCOMPARE(got, values);
    }

    void getSearchFieldData_failureClearsReady()
    {
        openDatabase();
        model().dbReady = true;
        const XmlElement field = XmlElement::parse(
            QStringLiteral("<searchfield><lang_lookup_table>nothere</lang_lookup_table></searchfield>"));
        QSignalSpy results(&dc(), &DatabaseController::databaseSearchFieldEvent);
        dc().getSearchFieldData(field);
        // No event is sent on failure, so the test waits for the ready flag to fall instead.
        QTRY_VERIFY_WITH_TIMEOUT(!model().dbReady, 60000);
        QCOMPARE(dc().popup()->headline(), QStringLiteral("[error]"));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("DatabaseController: SQL Error: no such table")));
        QCOMPARE(results.count(), 0);
    }

    void remoteSearch_sendsCriteriaAsVariables()
    {
        QByteArray reply = "<result><item><name>x</name></item></result>";
        net->handler = [&](const FakeRequest &) { return FakeResponse::ok(reply); };
        selectLanguage(1);
        QSignalSpy remote(&dc(), &DatabaseController::databaseRemoteEvent);
        // The column "name" comes up twice, with different tables and wildcards. Only the column
        // and the value travel, so the later value "sec ond" replaces "first" but keeps the first
        // place in the query.
        dc().search({DBSearchObject{"t", "name", "first", "TextInput", "both"},
                     DBSearchObject{"t", "city", "a+b %", "Dropdown", "none"},
                     DBSearchObject{"u", "name", "sec ond", "TextInput", "left"}},
                    searchField(QStringLiteral("<mode>remote</mode>")));
        QVERIFY(remote.wait(60000));
        QCOMPARE(net->requests.size(), 1);
        const QUrl url = net->requests.first().url();
        QCOMPARE(url.toString(QUrl::RemoveQuery),
                 QStringLiteral("https://customer.example/manager/dorvella/get_db_searchresult.php"));
        // After one decoding the search values read as typed, so they are encoded once, while user
        // and pw still show a layer of encoding. The langID is the id of the selected language, 2,
        // and not its index, 1.
        const QList<QPair<QString, QString>> expected = {{"user", "anna%20b"},       {"pw", "ab12+%25"},
                                                         {"search_field_id", "f42"}, {"langID", "2"},
                                                         {"s_name", "sec ond"},      {"s_city", "a+b %"}};
        QCOMPARE(queryOf(url), expected);
        const auto event = remote.first().first().value<DatabaseRemoteEvent>();
        QCOMPARE(event.type, DatabaseRemoteEvent::REMOTE_SEARCH_RESULT);
        QCOMPARE(Xml::childText(event.result.node().child("item"), "name"), QStringLiteral("x"));
    }

    void remoteSearch_failureSendsErrorWithoutPopup_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("500") << QByteArray("<result/>") << 500;
        QTest::newRow("malformed") << QByteArray("<result><item>") << 200;
        QTest::newRow("not-xml") << QByteArray("Fatal error in line 3") << 200;
    }

    // A reply of nothing but white space counts as an answer without rows and arrives as a result
    // with a null element. In an update an empty reply is a failure.
    void remoteSearch_emptyReplyIsAnAnswerWithoutRows()
    {
        net->handler = [](const FakeRequest &) { return FakeResponse::ok(QByteArray(" \n")); };
        QSignalSpy remote(&dc(), &DatabaseController::databaseRemoteEvent);
        dc().search({DBSearchObject{"t", "name", "x", "TextInput", "both"}},
                    searchField(QStringLiteral("<mode>remote</mode>")));
        QVERIFY(remote.wait(60000));
        const auto event = remote.first().first().value<DatabaseRemoteEvent>();
        QCOMPARE(event.type, DatabaseRemoteEvent::REMOTE_SEARCH_RESULT);
        QVERIFY(event.result.isNull());
    }

    void remoteSearch_failureSendsErrorWithoutPopup()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        net->handler = [&](const FakeRequest &) { return FakeResponse::ok(body, status); };
        dc().popup()->showMsg(QStringLiteral("before"));
        QSignalSpy remote(&dc(), &DatabaseController::databaseRemoteEvent);
        dc().search({DBSearchObject{"t", "name", "x", "TextInput", "both"}},
                    searchField(QStringLiteral("<mode>remote</mode>")));
        QVERIFY(remote.wait(60000));
        QCOMPARE(remote.first().first().value<DatabaseRemoteEvent>().type,
                 DatabaseRemoteEvent::REMOTE_SEARCH_ERROR);
        QVERIFY(remote.first().first().value<DatabaseRemoteEvent>().result.isNull());
        // The popup still shows the text put there before the search: the receiver of the error
        // event has to tell the user, and the controller only writes to the log.
        QCOMPARE(dc().popup()->headline(), QStringLiteral("before"));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("DatabaseController: remoteSearchError: ")));
    }
    void credentials_goOverHttpsOrToThisMachineOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("sent");
        QTest::newRow("plain-http") << "http://customer.example" << false;
        // The lookup's reply is kept as received; its line feed is no part of the address.
        QTest::newRow("https-with-line-feed") << "https://customer.example\n" << true;
        QTest::newRow("loopback-http") << "http://127.0.0.1:8080" << true;
    }

    void credentials_goOverHttpsOrToThisMachineOnly()
    {
        QFETCH(QString, address);
        QFETCH(bool, sent);
        model().serverURL = address;
        // A bare result element is enough here. The update ends without tables, and the test looks
        // only at whether requests were sent and where they went.
        net->handler = [](const FakeRequest &) { return FakeResponse::ok("<result/>"); };
        openDatabase();
        dc().getDBConfig();
        QVERIFY(waitUntil([] { return !dc().isUpdating(); }));
        QSignalSpy remote(&dc(), &DatabaseController::databaseRemoteEvent);
        dc().search({DBSearchObject{"t", "name", "x", "TextInput", "both"}},
                    searchField(QStringLiteral("<mode>remote</mode>")));
        QVERIFY(remote.wait(60000));
        const QString event = remote.first().first().value<DatabaseRemoteEvent>().type;
        if (!sent) {
            // Neither the update nor the search has sent anything, so the address was refused
            // before the credentials could leave. The search still reports an error event, so its
            // receiver is not left waiting.
            QVERIFY(net->requests.isEmpty());
            QCOMPARE(event, DatabaseRemoteEvent::REMOTE_SEARCH_ERROR);
            QVERIFY(TestEnv::logText().contains(QStringLiteral("DatabaseController: dbServiceError: ")));
            return;
        }
        QCOMPARE(event, DatabaseRemoteEvent::REMOTE_SEARCH_RESULT);
        // One list request from the update, which stops there for want of tables, and one from the
        // search.
        QCOMPARE(net->requests.size(), 2);
        QCOMPARE(net->requests.at(0).url().toString(QUrl::RemoveQuery),
                 address.trimmed() + QStringLiteral("/manager/dorvella/get_config_db.php"));
        QCOMPARE(net->requests.at(1).url().toString(QUrl::RemoveQuery),
                 address.trimmed() + QStringLiteral("/manager/dorvella/get_db_searchresult.php"));
    }

    // ---- integration: the stand-in server on the real wire ---------------------------------------------

    void integration_updateFillsSampleTablesAndSecondRunChangesNothing()
    {
        useStandIn();
        runUpdate();
        QCOMPARE(popupText(), QStringLiteral("[configSuccessHeadline]|[configSuccessSubline]"));
        QVERIFY(model().dbReady);
        QCOMPARE(model().localDBTables.size(), 4);
        const QMap<QString, int> counts = tableCounts();
        for (const DBTableReference &ref : std::as_const(model().localDBTables)) {
            QVERIFY(ref.date != 0);
            // The rows in the database are compared with the number that the server announced,
            // table by table.
            QCOMPARE(counts.value(ref.name), ref.entries);
        }
        QCOMPARE(counts.value("contacts"), 3000);
        const QList<DBTableReference> first = model().localDBTables;

        // Nothing changed on the server: no creations, no statements, the same stamps.
        runUpdate();
        QVERIFY(model().dbReady);
        QCOMPARE(model().localDBTables, first);
        QCOMPARE(tableCounts(), counts);
    }

    void integration_countMismatchKeepsStampAndNextUpdateRecovers()
    {
        useStandIn();
        faultNextDataReply(QStringLiteral("count_mismatch"));
        model().dbReady = false;
        runUpdate();
        QCOMPARE(popupText(), QStringLiteral("[error]|DB verification error"));
        // The first table was created and stored at once, but neither its rows nor its stamp were kept.
        QCOMPARE(model().localDBTables.size(), 1);
        QCOMPARE(model().localDBTables.first().date, 0);
        QCOMPARE(storedTables(), model().localDBTables);
        QCOMPARE(count(DatabaseController::quoteIdentifier(model().localDBTables.first().name)), 0);

        // The fault was limited to one reply, so this run gets proper data for the same table and
        // goes on to the other three.
        runUpdate();
        QCOMPARE(popupText(), QStringLiteral("[configSuccessHeadline]|[configSuccessSubline]"));
        QCOMPARE(model().localDBTables.size(), 4);
        for (const DBTableReference &ref : std::as_const(model().localDBTables))
            QCOMPARE(tableCounts().value(ref.name), ref.entries);
    }

    void integration_badStatementRollsBackTheTable()
    {
        useStandIn();
        faultNextDataReply(QStringLiteral("bad_sql"));
        runUpdate();
        QCOMPARE(dc().popup()->headline(), QStringLiteral("[error]"));
        QVERIFY(dc().popup()->subline().contains(QStringLiteral("no such table")));
        QVERIFY(!model().dbReady);
        // The recorded table is the one whose data failed. It exists but is empty, like the table
        // in the scripted tests.
        QCOMPARE(count(DatabaseController::quoteIdentifier(model().localDBTables.first().name)), 0);
        runUpdate();
        QVERIFY(model().dbReady);
    }

    void integration_sampleSearchDefinitionsLocalAndRemote()
    {
        useStandIn();
        runUpdate();
        QVERIFY(model().dbReady);

        // Local: the sample's contact lookup, a text criterion and a country.
        const XmlElement local = sampleField("01-trade-fair-visitor.xml", "contact_lookup");
        QVERIFY(!local.isNull());
        // Runs the criteria as plain SQL, without a limit, to learn how many contacts really
        // match.
        const QList<QVariantMap> expected =
            sql(QStringLiteral("SELECT id FROM contacts WHERE company LIKE '%a%' AND country = 3"));
        // The search reads one row past max_results (50), enough to tell "too many".
        QVERIFY(expected.size() > 51);
        QVERIFY(!expected.isEmpty());
        QSignalSpy results(&dc(), &DatabaseController::databaseEvent);
        dc().search({DBSearchObject{"contacts", "company", "a", "TextInput", "both"},
                     DBSearchObject{"contacts", "country", "3", "Dropdown", "none"}},
                    local);
        QVERIFY(results.wait(60000));
        const auto event = results.first().first().value<DatabaseEvent>();
        QVERIFY(event.result.has_value());
        // More than 51 contacts match, as checked above, so the 51 rows come from the limit of 50
        // plus one and not from the data.
        QCOMPARE(event.result->size(), 51);
        const QVariantMap row = event.result->first();
        QVERIFY(row.contains("contacts_id"));
        // Compared without regard to case, because the LIKE of the search finds a capital A as
        // well.
        QVERIFY(row.value("company").toString().contains(QLatin1Char('a'), Qt::CaseInsensitive));

        // Its country dropdown in English.
        const XmlElement country =
            local.sub(Xml::findDescendant(local.node(), "searchfield", "col", QStringLiteral("country")));
        QSignalSpy options(&dc(), &DatabaseController::databaseSearchFieldEvent);
        dc().getSearchFieldData(country);
        QVERIFY(options.wait(60000));
        // The lookup table has the countries in more than one language; the list of 11 holds those
        // of the selected one, English.
        QCOMPARE(options.first().first().value<DatabaseSearchFieldEvent>().result.size(), 11);

        // Remote: the service inquiry's customer lookup.
        const XmlElement remote = sampleField("02-service-inquiry.xml", "customer_lookup");
        QVERIFY(!remote.isNull());
        QSignalSpy answers(&dc(), &DatabaseController::databaseRemoteEvent);
        // The wildcard "none" is not sent with a remote search, so how the value is matched is up
        // to the server.
        dc().search({DBSearchObject{"contacts", "customer_no", "C100001", "TextInput", "none"}}, remote);
        QVERIFY(answers.wait(60000));
        const auto answer = answers.first().first().value<DatabaseRemoteEvent>();
        QCOMPARE(answer.type, DatabaseRemoteEvent::REMOTE_SEARCH_RESULT);
        QCOMPARE(Xml::childText(answer.result.node().child("item"), "customer_no"),
                 QStringLiteral("C100001"));
    }

    // Runs after each test and data row, also after a failed one. It brings back the scripted
    // network that useStandIn() removed and resets the demo server, so a fault that was not used
    // up cannot reach the next test.
    void cleanup()
    {
        Http::getInstance().setManager(net);
        if (standInStarted())
            QVERIFY2(m_standIn.reset(), qPrintable(m_standIn.errorText()));
    }

    void cleanupTestCase() { m_standIn.stop(); }
};

// The generated moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestDatabaseController)
#include "tst_databasecontroller.moc"
