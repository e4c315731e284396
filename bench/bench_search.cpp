// Times the database search.
//
// search_local_100k: a local search over 100,000 contacts with two criteria (a text LIKE and a dropdown
// equality) and one lookup join, from the search button of the tablet search screen until its list shows the
// rows, against its floor measured in the same run: the same SELECT text with the same bound values, prepared
// and stepped through SQLite's C API on a connection of its own, every row read.
//
// results_1000: handing 1,000 result rows to the tablet's result list and drawing it, against doing the same
// with 10 rows.
//
// Runs in a temporary HOME with QStandardPaths' test mode, offscreen unless a platform is chosen.
#include "BenchUtil.h"
#include "Model.h"
#include "components/fields/search/DBSearchDropdownField.h"
#include "components/fields/search/DBSearchTextInputField.h"
#include "controller/DatabaseController.h"
#include "controller/SearchQueryBuilder.h"
#include "controller/StorageController.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextInput.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/SqlConnection.h"
#include "screens/dbsearch/DBSearchBase.h"
#include "screens/dbsearch/DBSearchTablet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int ROWS = 100000;
// An odd number of runs, so the sorted times have one middle value.
constexpr int RUNS = 7;

// The controller is a singleton. It is fetched here at every use, so no reference to it has to be
// passed around.
DatabaseController &dc()
{
    return DatabaseController::getInstance();
}

// Checks `done` before it handles events, so a condition that already holds returns at once. The
// pass of at most 5 ms does not sleep when the queue is empty, which keeps a sleep interval out of
// the measured times. False means that `ms` has passed.
bool waitFor(const std::function<bool()> &done, int ms = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // No event loop is entered through exec() here, and processEvents() at this level leaves
        // deleteLater() requests in the queue. They are delivered by hand, or dropped objects
        // would pile up between runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Makes the asynchronous execute() blocking. Two flags are needed: `finished` ends the wait on
// either callback, while `ok` tells success from an error. A timeout also returns false.
bool run(const QString &sql, const QVariantList &params = {})
{
    bool finished = false;
    bool ok = false;
    dc().connection()->execute(
        sql, params,
        [&](const SqlConnection::Result &) {
            ok = true;
            finished = true;
        },
        [&](const SqlConnection::Error &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message));
            finished = true;
        });
    return waitFor([&] { return finished; }) && ok;
}

bool fill()
{
    QStringList statements;
    statements << QStringLiteral(
        "CREATE TABLE contacts (id INTEGER PRIMARY KEY, company TEXT, last_name TEXT, "
        "city TEXT, country INTEGER)");
    statements << QStringLiteral(
        "CREATE TABLE lang_lookup_country (lid INTEGER, lang_id INTEGER, value TEXT, "
        "parent_lid INTEGER, order_id INTEGER)");
    // Writes 48 lookup rows, 12 countries in 4 languages. Both loops' numbers go into the text, so
    // country 3 in language 2 reads 'Country 3-2'.
    for (int c = 1; c <= 12; ++c)
        for (int lang = 1; lang <= 4; ++lang)
            statements << QStringLiteral(
                              "INSERT INTO lang_lookup_country VALUES (%1, %2, 'Country %1-%2', 0, %1)")
                              .arg(c)
                              .arg(lang);
    static const char *const syllables[] = {"ber", "son", "tech", "mann", "ka",
                                            "lo",  "ri",  "va",   "sch",  "ott"};
    for (int i = 1; i <= ROWS; ++i) {
        // The last two digits of i pick the syllables: i = 12 gives "tech" + "son", so "techson
        // GmbH 12". The search text "techber" needs i % 100 == 2, which holds for 1,000 of the
        // 100,000 rows (2, 102, ... 99902). Changing the table or these indexes changes the number
        // of hits.
        const QString company = QString::fromLatin1(syllables[i % 10]) +
                                QString::fromLatin1(syllables[(i / 10) % 10]) + QStringLiteral(" GmbH ") +
                                QString::number(i % 977);
        statements << QStringLiteral("INSERT INTO contacts VALUES (%1, '%2', 'Name%3', 'City %4', %5)")
                          .arg(i)
                          .arg(company)
                          .arg(i % 5003)
                          .arg(i % 97)
                          .arg(1 + i % 12);
    }
    bool finished = false;
    bool ok = false;
    // Queues 100,050 statements: two tables, 48 lookup rows and the contacts. The results of
    // single statements are ignored; what counts is whether the batch ends in the success or the
    // error callback.
    dc().connection()->executeBatch(
        statements, [](int, const SqlConnection::Result &) {},
        [&] {
            ok = true;
            finished = true;
        },
        [&](const SqlConnection::Error &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message));
            finished = true;
        });
    if (!waitFor([&] { return finished; }) || !ok)
        return false;
    // SQLite refuses COMMIT outside a transaction, so this relies on the batch leaving one open.
    // Until it is committed, the separate connection in directSelect would not see the rows.
    return run(QStringLiteral("COMMIT"));
}

// The order of the search fields matters: main takes the text field at index 0 and the dropdown at
// index 1. The text to search for comes from lastValue, as main sets none. max_results equals
// ROWS, so the limit cannot cut the result.
const char *DEFINITION =
    "<lead><field><id>look</id><type>dbsearch</type><name><lang lang=\"en-GB\" "
    "value=\"Contacts\"/></name><db>"
    "<max_results>100000</max_results><tables><table><name>contacts</name></table></tables><search>"
    "<searchfield><type>TextInput</type><table>contacts</table><col>company</col><wildcard>both</wildcard>"
    "<lastValue>techber</lastValue></searchfield>"
    "<searchfield><type>Dropdown</type><table>contacts</table><col>country</col>"
    "<lang_lookup_table>lang_lookup_country</lang_lookup_table></searchfield></search>"
    "<view><list><column><col>company</col><col_width>0.5</col_width></column><column><col>last_name</col>"
    "<col_width>0.25</col_width></column><column><col>country</col><col_width>0.25</col_width></column></"
    "list>"
    "<detail><column><col>company</col><table>contacts</table></column><column><col>last_name</col>"
    "<table>contacts</table></column><column><col>country</col><table>contacts</table>"
    "<lang_lookup_table>lang_lookup_country</lang_lookup_table></column></detail></view></db></field></lead>";

// The floor: the statement the search runs, straight through SQLite.
double directSelect(const QString &path, const SearchQueryBuilder::Statement &s, int *rows)
{
    sqlite3 *db = nullptr;
    // Opened before the timer starts, so the floor holds preparing, binding, stepping and
    // finalizing but not opening the file.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = s.text.toUtf8();
    sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
    // SQLite counts parameters from 1, the list from 0, hence i + 1.
    for (int i = 0; i < s.params.size(); ++i) {
        const QVariant &v = s.params.at(i);
        // Null is tested first: an empty variant would otherwise reach the last branch and be
        // bound as the number 0.
        if (v.isNull())
            sqlite3_bind_null(stmt, i + 1);
        else if (v.typeId() == QMetaType::QString) {
            const QByteArray b = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy. `b` is gone at the end of this
            // block, before the statement is stepped.
            sqlite3_bind_text(stmt, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
    }
    int n = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Fetching the values makes the floor pay for handing out the data too, not just for
        // finding the rows. Text is read as text and other types as integers.
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                (void)sqlite3_column_text(stmt, c);
            else
                (void)sqlite3_column_int64(stmt, c);
        }
        ++n;
    }
    // Finalizing belongs to the measured time. It also has to come before sqlite3_close, which
    // refuses to close a connection with an open statement.
    sqlite3_finalize(stmt);
    const double ms = Bench::elapsedMs(t);
    sqlite3_close(db);
    *rows = n;
    return ms;
}

// Builds rows without the database. The keys are the column names of the list in DEFINITION, so
// the same list set-up can show them. Country repeats after 12 rows: row 13 gets "Country 1".
QVariantList resultRows(int n)
{
    QVariantList rows;
    for (int i = 0; i < n; ++i)
        rows.append(QVariantMap{{QStringLiteral("company"), QStringLiteral("Company %1").arg(i)},
                                {QStringLiteral("last_name"), QStringLiteral("Name %1").arg(i)},
                                {QStringLiteral("country"), QStringLiteral("Country %1").arg(i % 12)}});
    return rows;
}

} // namespace

// Fills the database, brings up the search screen, times the parts of a search, then the whole
// search against its floor, and last the list by itself. A failed set-up or differing row counts
// return 1; a missed goal is merely printed.
int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    // The platform has to be chosen before QApplication is constructed, as its constructor loads
    // the platform plugin.
    Bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    MemoryProtectedStorage secrets;
    StorageController::getInstance().setProtectedStorage(&secrets);
    Model &m = Model::getInstance();
    m.init();
    // lang_id 2 has to agree with the QVariant(2) given to the query builder below, or the floor's
    // statement would join another language than the screen's search.
    m.languages->setItems({XmlElement::parse(QStringLiteral("<language lang=\"en-GB\" lang_id=\"2\"/>"))});
    m.setLangSelected(0);
    m.lang = QStringLiteral("en-GB");
    m.dbReady = true;

    dc().init(false);
    // The connection opens asynchronously, so filling waits for it. The || skips fill() when it
    // did not open.
    if (!waitFor([] { return dc().connection()->isOpen(); }) || !fill()) {
        std::fprintf(stderr, "cannot fill the database\n");
        return 1;
    }
    m.localDBTables = {DBTableReference{QStringLiteral("contacts"), 1, 0, 0},
                       DBTableReference{QStringLiteral("lang_lookup_country"), 2, 0, 0}};

    QWidget window;
    window.resize(2048, 1536);
    auto *nav = new ScreenNavigator(&window);
    // Without a duration, no transition runs into the waiting or the drawing.
    nav->setTransitionDuration(0);
    m.nav = nav;
    window.show();
    const XmlElement lead = XmlElement::parse(QByteArray(DEFINITION));
    m.currentLead = lead;
    const XmlElement field = lead.sub(lead.node().child("field"));
    nav->addScreen<DBSearchTablet>(QStringLiteral("dbSearch"),
                                   {{QStringLiteral("data"), QVariant::fromValue(field)}});
    auto *screen = qobject_cast<DBSearchTablet *>(nav->show(QStringLiteral("dbSearch")));
    if (!screen || !waitFor([screen] { return screen->isInitialized(); })) {
        std::fprintf(stderr, "no search screen\n");
        return 1;
    }
    // Two criteria: a text anywhere in the company and a country by equality.
    auto *country = qobject_cast<DBSearchDropdownField *>(screen->searchFields.at(1));
    // The rows arrive later from the database. 13 are the 12 countries of one language and one
    // further entry; all four languages together would give 48.
    if (!country || !waitFor([country] { return country->rows().size() == 13; })) {
        std::fprintf(stderr, "no country rows\n");
        return 1;
    }
    // The choice has to leave hits. Ids with i % 100 == 2 have i % 12 equal to 2, 6 or 10, so
    // "techber" occurs just with countries 3, 7 and 11. With another country the result would be
    // empty and the wait for rows below would time out.
    country->setSelectedIndex(3);

    // Read after the selection, so the second criterion carries the chosen country.
    const QList<DBSearchObject> criteria{screen->searchFields.at(0)->searchObject(), country->searchObject()};
    // Written out by hand, so it has to follow the columns of the two CREATE TABLE statements in
    // fill().
    SearchQueryBuilder::Schema schema{
        {QStringLiteral("contacts"), {"id", "company", "last_name", "city", "country"}},
        {QStringLiteral("lang_lookup_country"), {"lid", "lang_id", "value", "parent_lid", "order_id"}}};
    const SearchQueryBuilder::Statement statement =
        SearchQueryBuilder::search(field.node().child("db"), criteria, QVariant(2), schema);
    if (!statement.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(statement.error));
        return 1;
    }

    // Where the time goes: the controller's answer alone.
    QList<double> answerRuns;
    for (int r = 0; r < RUNS; ++r) {
        bool answered = false;
        // The lambda refers to this run's `answered`, so the connection is cut again before the
        // iteration ends. Otherwise a later event would write to a variable that is gone.
        QMetaObject::Connection c = QObject::connect(&dc(), &DatabaseController::databaseEvent,
                                                     [&](const DatabaseEvent &) { answered = true; });
        QElapsedTimer t;
        t.start();
        dc().search(criteria, field);
        waitFor([&] { return answered; });
        answerRuns << Bench::elapsedMs(t);
        QObject::disconnect(c);
        // Lets the screen come to rest, so that what it still does with this answer does not fall
        // into the next run's time.
        waitFor([screen] { return screen->list()->isEnabled(); });
    }
    QList<double> connectionRuns;
    for (int r = 0; r < RUNS; ++r) {
        bool answered = false;
        QElapsedTimer t;
        t.start();
        // The same text and values without the controller. The gap between this median and the one
        // above is the controller's share. An error ends the wait too.
        dc().connection()->execute(
            statement.text, statement.params, [&](const SqlConnection::Result &) { answered = true; },
            [&](const SqlConnection::Error &) { answered = true; });
        waitFor([&] { return answered; });
        connectionRuns << Bench::elapsedMs(t);
    }
    QList<double> pragmaRuns;
    for (int r = 0; r < RUNS; ++r) {
        bool answered = false;
        QElapsedTimer t;
        t.start();
        // Fetches the column names of both tables in one round trip. The constant tells them
        // apart: 0 for contacts, 1 for the lookup table, five rows from each.
        dc().connection()->execute(
            QStringLiteral("SELECT 0 AS \"t\", \"name\" FROM pragma_table_info(?) UNION ALL SELECT 1, "
                           "\"name\" FROM pragma_table_info(?)"),
            QVariantList{QStringLiteral("contacts"), QStringLiteral("lang_lookup_country")},
            [&](const SqlConnection::Result &) { answered = true; },
            [&](const SqlConnection::Error &) { answered = true; });
        waitFor([&] { return answered; });
        pragmaRuns << Bench::elapsedMs(t);
    }
    std::printf("columns: %.2f ms\n", Bench::median(pragmaRuns));
    std::printf("controller answer: %.2f ms, the statement alone on the connection: %.2f ms\n",
                Bench::median(answerRuns), Bench::median(connectionRuns));

    QList<double> searchRuns, floorRuns;
    int shown = 0;
    int floorRows = 0;
    for (int r = 0; r < RUNS; ++r) {
        // Floor and search take turns, so a slower spell of the machine touches both series.
        floorRuns << directSelect(dc().databasePath(), statement, &floorRows);
        // Empties the queue first, so leftover events are not charged to the search.
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        // The search dims and disables the list until its answer is shown.
        screen->startSearch();
        // From the second run on the list still holds the previous rows, so the item count alone
        // would be met at once. The enabled state shows that the new answer is in.
        if (!waitFor([screen] { return screen->list()->isEnabled() && screen->list()->itemCount() > 0; })) {
            std::fprintf(stderr, "the search did not answer\n");
            return 1;
        }
        // repaint() paints before it returns, so drawing the rows is part of the time.
        screen->list()->repaint();
        searchRuns << Bench::elapsedMs(t);
        shown = screen->list()->itemCount();
    }
    // The ratio means something only if both sides found the same rows. The counts compared are
    // those of the last run.
    if (shown != floorRows) {
        std::fprintf(stderr, "rows differ: %d shown, %d selected\n", shown, floorRows);
        return 1;
    }
    const double search = Bench::median(searchRuns);
    const double floor = Bench::median(floorRuns);
    std::printf("search_local_100k: %d rows found among %d, %.2f ms to the list, %.2f ms direct SELECT\n",
                shown, ROWS, search, floor);

    // Showing rows: the same list set-up, 1,000 rows against 10.
    QWidget listWindow;
    listWindow.resize(1536, 1400);
    auto *list = new List(&listWindow);
    list->setGeometry(0, 0, 1536, 1400);
    list->setMaxHeight(1400);
    // Takes the columns from the same definition as the search screen, so the list is drawn with
    // the layout a user would see.
    DBSearchBase::setUpResultList(list, field.node().child("db"));
    auto *rows = new VariantListCollection(list);
    list->setDataProvider(rows);
    listWindow.show();
    QCoreApplication::processEvents();
    const QVariantList thousand = resultRows(1000);
    const QVariantList ten = resultRows(10);
    auto timeShowing = [&](const QVariantList &items) {
        // Starts from an empty list. Without this, showing 10 rows after 1,000 would also pay for
        // removing the 1,000.
        rows->setItems({});
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        rows->setItems(items);
        list->repaint();
        // Takes in work the list has posted for later, which repaint() alone would leave out of
        // the time.
        QCoreApplication::processEvents();
        return Bench::elapsedMs(t);
    };
    QList<double> runs1000, runs10;
    for (int r = 0; r < RUNS; ++r) {
        runs10 << timeShowing(ten);
        runs1000 << timeShowing(thousand);
    }
    const double show1000 = Bench::median(runs1000);
    const double show10 = Bench::median(runs10);
    std::printf("results_1000: %.2f ms for 1,000 rows, %.2f ms for 10 rows\n", show1000, show10);

    // The ratio is the search over its floor: 30 ms against 20 ms prints 1.500, just within the
    // goal. The goal is text; nothing here compares against it.
    std::printf("RESULT search_local_100k %.2f ms ratio %.3f goal <= 1.5\n", search, search / floor);
    std::printf("RESULT results_1000 %.2f ms ratio %.3f goal <= 3\n", show1000, show1000 / show10);
    // Clears the navigator while the window and the application still exist; both go when main
    // returns.
    nav->clear();
    return 0;
}
