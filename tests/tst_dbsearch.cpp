// The database search against the sample customer: the local database that the update fills from the stand-in
// server, its remote search, the criterion inputs with their cascades, the tablet and phone screens, and the
// transfer of a chosen row into the open lead.
#include "Model.h"
#include "Theme.h"
#include "components/FieldLabel.h"
#include "components/PickerListSearch.h"
#include "components/fields/editor/DBSearchButtonField.h"
#include "components/fields/search/DBSearchDropdownField.h"
#include "components/fields/search/DBSearchTextInputField.h"
#include "components/popups/ServicePopup.h"
#include "components/renderer/DBSearchRenderer.h"
#include "controller/DBSearchLogic.h"
#include "controller/DatabaseController.h"
#include "controller/StorageController.h"
#include "kit/Label.h"
#include "kit/List.h"
#include "kit/PagingScrollContainer.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextInput.h"
#include "platform/EmbeddedResources.h"
#include "platform/Http.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"
#include "screens/Editor.h"
#include "screens/dbsearch/DBSearchPhone.h"
#include "screens/dbsearch/DBSearchPhoneDetail.h"
#include "screens/dbsearch/DBSearchPhoneList.h"
#include "screens/dbsearch/DBSearchPhoneStart.h"
#include "screens/dbsearch/DBSearchScreens.h"
#include "screens/dbsearch/DBSearchTablet.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

namespace {

Model &model()
{
    return Model::getInstance();
}

DatabaseController &dc()
{
    return DatabaseController::getInstance();
}

// The localization built from these keys answers a key with the key itself in brackets. Tests thus
// compare with key("dbSearchStart"), which is "[dbSearchStart]", and do not depend on the wording
// of a translation.
const QStringList KEYS = {"pleaseChoose",
                          "search",
                          "close",
                          "back",
                          "apply",
                          "dbSearchStart",
                          "dbSearchResults",
                          "dbSearchNoCriteria",
                          "dbSearchNoResults",
                          "dbSearchMaxResults",
                          "connectionError",
                          "error"};

QString key(const char *k)
{
    return QStringLiteral("[%1]").arg(QLatin1String(k));
}

// A screen that stands for the editor in the screen tests.
class EditorStandIn : public Screen
{
public:
    QString styleLookupKey() const override { return QStringLiteral("Screen"); }
};

} // namespace

// The server, the filled database and the two parsed sheets are set up once and shared by the
// tests; the window and its navigator are new for each test. Tests change the shared model freely,
// so init puts back the phone flag, the ready flag and the language. Tests that edit a sheet work
// on a copy from lookupField, and tests of the cascades use the small fixture tables, whose rows
// are known exactly.
class TestDBSearch : public QObject
{
    Q_OBJECT

    DemoServer m_server;
    // The storage controller is given the address of this member, so it has to live as long as the
    // tests that use the controller.
    MemoryProtectedStorage m_secrets;
    XmlElement m_sheetLocal;
    XmlElement m_sheetRemote;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host, which is its parent widget. Cleanup therefore only clears the pointer after
    // the host is gone.
    ScreenNavigator *m_nav = nullptr;

    // Runs a statement on the app's connection and waits for it.
    static QList<QVariantMap> sql(const QString &text, const QVariantList &params = {})
    {
        QList<QVariantMap> rows;
        // Set by both callbacks, so a statement that fails ends the wait at once. The caller then
        // gets an empty list and the log a warning; the test itself does not fail here.
        bool done = false;
        dc().connection()->execute(
            text, params,
            [&](const SqlConnection::Result &r) {
                rows = r.rows;
                done = true;
            },
            [&](const SqlConnection::Error &e) {
                qWarning("%s", qPrintable(e.message));
                done = true;
            });
        if (!QTest::qWaitFor([&] { return done; }, 60000))
            qWarning("statement did not answer: %s", qPrintable(text));
        return rows;
    }

    static XmlElement readSheet(const QString &file)
    {
        // The source directory is a string literal defined at build time and joined to the rest of
        // the path by the compiler, so the sample is found whatever the working directory is.
        return XmlElement::parse(
            TestEnv::readFile(QStringLiteral(BOOTHWISE_SOURCE_DIR "/tools/demo-server/sample/sheets/") + file)
                .toUtf8());
    }

    // A fresh copy of a sample lookup field, standing in a lead document of its own.
    static XmlElement lookupField(const XmlElement &sheet, const QString &id)
    {
        // The copy keeps a test's edits out of the shared sheet. It also becomes the current lead,
        // and the returned element points into that same document, so a value that apply writes to
        // the lead can be checked next to the lookup field it came from.
        const XmlElement lead = XmlElement::deepCopy(sheet.node());
        model().currentLead = lead;
        return lead.sub(Xml::findDescendant(lead.node(), "field", "id", id));
    }

    // The search starts at the db element, so a lead field with the same name is not found by
    // mistake. The returned node is a handle: changing it changes the field, which is how tests
    // store a lastValue before opening the screen.
    static pugi::xml_node searchfield(const XmlElement &field, const QString &col)
    {
        return Xml::findDescendant(field.node().child("db"), "searchfield", "col", col);
    }

    // Registers the screen type under "dbSearch" with the lookup field as its data, shows it and
    // waits up to five seconds for it to be initialized. The result is null when the shown screen
    // has another type or does not get ready in time, so callers that test it fail there and not
    // at a later access.
    template<class T> T *openScreen(const XmlElement &field)
    {
        m_nav->addScreen<T>(QStringLiteral("dbSearch"),
                            {{QStringLiteral("data"), QVariant::fromValue(field)}});
        auto *screen = qobject_cast<T *>(m_nav->show(QStringLiteral("dbSearch")));
        if (screen && !QTest::qWaitFor([screen] { return screen->isInitialized(); }, 5000))
            return nullptr;
        return screen;
    }

    DBSearchTablet *openTablet(const XmlElement &field) { return openScreen<DBSearchTablet>(field); }

    // Finds a criterion by its column. The result is null both when no field has that column and
    // when the field is of another kind, which lets a test check that a skipped criterion is
    // absent.
    static DBSearchTextInputField *textInput(DBSearchBase *s, const QString &col)
    {
        for (DBSearchField *f : s->searchFields)
            if (f->col == col)
                return qobject_cast<DBSearchTextInputField *>(f);
        return nullptr;
    }

    static DBSearchDropdownField *dropdown(DBSearchBase *s, const QString &col)
    {
        for (DBSearchField *f : s->searchFields)
            if (f->col == col)
                return qobject_cast<DBSearchDropdownField *>(f);
        return nullptr;
    }

    static QString messageOf(DBSearchTablet *s) { return s->message()->text(); }

    // Waits until the database has answered everything asked so far.
    static void drain() { sql(QStringLiteral("SELECT 1")); }

    // Waits until the lookups (and the reloads their answers start) have come to rest.
    static void settle()
    {
        // Every answer to a lookup is signalled by the controller, so the count of this spy shows
        // whether anything is still moving. The spy starts empty; answers from before this call do
        // not count.
        QSignalSpy answers(&dc(), &DatabaseController::databaseSearchFieldEvent);
        for (int i = 0; i < 40; ++i) {
            // A round ends the wait only if it brought no new answer. When a parent's answer
            // starts the reload of its dependant, the count rises and another round follows, level
            // by level. Forty rounds are the limit, so that a cascade without an end gives a
            // warning and not a hang.
            const qsizetype before = answers.count();
            // A lookup is two statements (the columns, then the rows), so two rounds per generation.
            drain();
            drain();
            // Runs what the answers have queued before the count is compared, so a reload that
            // they start is not overlooked.
            QCoreApplication::processEvents();
            if (answers.count() == before)
                return;
        }
        qWarning("the lookups did not come to rest");
    }

    static void addFixtureTables()
    {
        // Three levels of lookups (a > b > c) and visitors with values missing.
        for (const char *t : {"lk_a", "lk_b", "lk_c"}) {
            // Dropping first lets the function run a second time, as cascadeThatLoops does,
            // without duplicate rows.
            sql(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
            sql(QStringLiteral(
                    "CREATE TABLE %1 (lid INTEGER, lang_id INTEGER, value TEXT, parent_lid INTEGER, "
                    "order_id INTEGER)")
                    .arg(QLatin1String(t)));
        }
        // The columns are lid, value and parent lid. The digits of a lid spell its path: 121 is
        // the first child of 12, which is the second child of 1. Rows of the first level have the
        // parent 0.
        const QList<QVariantList> a = {{1, "A1", 0}, {2, "A2", 0}};
        const QList<QVariantList> b = {{11, "B11", 1}, {12, "B12", 1}, {21, "B21", 2}, {22, "B22", 2}};
        const QList<QVariantList> c = {
            {111, "C111", 11}, {112, "C112", 11}, {121, "C121", 12}, {211, "C211", 21}, {221, "C221", 22}};
        // Binds the lid, the value and the parent from the list and a running order number from 1,
        // so the rows come back in the order written above. The fixed lang_id 2 is that of en-GB,
        // the language init selects; under another language these lookups would have no rows.
        auto fill = [](const char *t, const QList<QVariantList> &rows) {
            int order = 0;
            for (const QVariantList &r : rows)
                sql(QStringLiteral(
                        "INSERT INTO %1 (lid, lang_id, value, parent_lid, order_id) VALUES (?, 2, ?, ?, ?)")
                        .arg(QLatin1String(t)),
                    {r[0], r[1], r[2], ++order});
        };
        fill("lk_a", a);
        fill("lk_b", b);
        fill("lk_c", c);
        sql(QStringLiteral("DROP TABLE IF EXISTS visitors"));
        sql(QStringLiteral(
            "CREATE TABLE visitors (id INTEGER PRIMARY KEY, name TEXT, email TEXT, a INTEGER)"));
        // The three visitors have a NULL, an empty and a real email, to tell the kinds of missing
        // value apart. Their last column holds a lid of lk_a: Vera and Vanja belong to 1, Veit to
        // 2.
        sql(QStringLiteral("INSERT INTO visitors VALUES (1, 'Vera', NULL, 1), (2, 'Veit', '', 2), "
                           "(3, 'Vanja', 'v@example.org', 1)"));
        // The tables did not come with the update, so the model's list of local tables has to be
        // told of them.
        QList<DBTableReference> &tables = model().localDBTables;
        for (const char *t : {"lk_a", "lk_b", "lk_c", "visitors"}) {
            // The name check keeps a second call from listing a table twice. The number grows with
            // the list, so the tables added here get different ones.
            const QString name = QLatin1String(t);
            if (std::none_of(tables.cbegin(), tables.cend(),
                             [&](const DBTableReference &r) { return r.name == name; }))
                tables.append(DBTableReference{name, 900 + int(tables.size()), 0, 0});
        }
    }

    // Builds a lead with one lookup field whose dropdowns a, b and c hang together: child_table
    // leads from a to lk_b and from b to lk_c. The three "last" texts are the stored row numbers.
    // With cChild the chain can go on from c, for example back to lk_a to form a loop.
    static QString cascadeDefinition(const QString &aLast, const QString &bLast, const QString &cLast,
                                     const QString &cChild = QString())
    {
        auto dd = [](const QString &col, const QString &lookup, const QString &child, const QString &last) {
            QString s =
                QStringLiteral("<searchfield><type>Dropdown</type><table>visitors</table><col>%1</col>"
                               "<lang_lookup_table>%2</lang_lookup_table>")
                    .arg(col, lookup);
            if (!child.isEmpty())
                s += QStringLiteral("<child_table>%1</child_table>").arg(child);
            // Null and empty differ here. A null text leaves the lastValue element out, as in a
            // field that was never used, while an empty one writes an empty element. The child
            // table above makes no such difference.
            if (!last.isNull())
                s += QStringLiteral("<lastValue>%1</lastValue>").arg(last);
            return s + QStringLiteral("</searchfield>");
        };
        return QStringLiteral(
                   "<lead><field><id>look</id><type>dbsearch</type><db><max_results>10</max_results>"
                   "<tables><table><name>visitors</name></table></tables><search>") +
               dd(QStringLiteral("a"), QStringLiteral("lk_a"), QStringLiteral("lk_b"), aLast) +
               dd(QStringLiteral("b"), QStringLiteral("lk_b"), QStringLiteral("lk_c"), bLast) +
               dd(QStringLiteral("c"), QStringLiteral("lk_c"), cChild, cLast) +
               QStringLiteral(
                   "</search><view><list><column><col>name</col><col_width>0.5</col_width></column>"
                   "<column><col>email</col><col_width>0.25</col_width></column><column><col>a</col>"
                   "<col_width>0.25</col_width></column></list><detail><column><col>name</col>"
                   "<table>visitors</table></column><column><col>email</col><table>visitors</table>"
                   "</column></detail></view></db></field></lead>");
    }

    // The parsed document becomes the current lead before the field is taken from it, as in
    // lookupField, so the screen and the model work on the same tree.
    XmlElement cascadeField(const QString &definition)
    {
        const XmlElement lead = XmlElement::parse(definition);
        model().currentLead = lead;
        return lead.sub(lead.node().child("field"));
    }

    // The list includes the please-choose row at index 0, so an expected list has to start with
    // it.
    static QStringList values(DBSearchDropdownField *d)
    {
        QStringList out;
        for (const QVariant &row : d->rows())
            out << row.toMap().value(QStringLiteral("value")).toString();
        return out;
    }

    static QString lastValue(DBSearchField *f) { return Xml::childText(f->data.node(), "lastValue"); }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        model().init();
        model().initFolders();
        // Replaces the platform's store of secrets by one in memory before the user and the
        // password are set below.
        StorageController::getInstance().setProtectedStorage(&m_secrets);
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        Http::getInstance().setManager(nullptr);
        model().serverURL = m_server.baseUrl();
        model().user = DemoServer::sampleUser();
        // The model holds the password as the hex text of its SHA-256 hash, not as typed.
        model().password = QString::fromLatin1(
            QCryptographicHash::hash(DemoServer::samplePassword().toUtf8(), QCryptographicHash::Sha256)
                .toHex());
        // The selection below goes by position and the database by lang_id: position 1 is en-GB
        // with lang_id 2. This is why the expected queries and the fixture rows use 2.
        model().languages->setItems(
            {XmlElement::parse(QStringLiteral("<language lang=\"de-DE\" lang_id=\"1\"/>")),
             XmlElement::parse(QStringLiteral("<language lang=\"en-GB\" lang_id=\"2\"/>"))});
        model().setLangSelected(1);
        model().lang = QStringLiteral("en-GB");
        model().local = TestEnv::keyLocalization(KEYS);
        model().dbEnabled = true;
        dc().tableDataPause = 0;
        // The update runs on after this call. The tests need both the ready flag and the end of
        // the update, since the fixture tables are created on the same database next. The wait is
        // long because the whole sample is fetched from the server.
        dc().init(true);
        QVERIFY(QTest::qWaitFor([] { return model().dbReady && !dc().isUpdating(); }, 120000));
        addFixtureTables();
        m_sheetLocal = readSheet(QStringLiteral("01-trade-fair-visitor.xml"));
        m_sheetRemote = readSheet(QStringLiteral("02-service-inquiry.xml"));
        QVERIFY(m_sheetLocal && m_sheetRemote);
        DBSearchScreens::install();
    }

    void init()
    {
        // These three are changed by single tests. Putting them back here and not at the end of
        // those tests also covers a test that stopped at a failed check.
        model().isPhone = false;
        model().dbReady = true;
        model().setLangSelected(1);
        m_host = std::make_unique<QWidget>();
        m_host->resize(2048, 1536);
        m_nav = new ScreenNavigator(m_host.get());
        // Without a transition the active screen changes within the call, so tests can check its
        // id directly after a click.
        m_nav->setTransitionDuration(0);
        // Closing a search and applying a row both lead to the screen "editor", so it has to
        // exist. The end-to-end test registers the real editor under the same id.
        m_nav->addScreen(QStringLiteral("editor"), [] { return new EditorStandIn(); });
        model().nav = m_nav;
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        // Checks on the log text must see the lines of the current test and not those of an
        // earlier one.
        TestEnv::clearLog();
    }

    void cleanup()
    {
        // The screens go first, while the window and the model they use still exist.
        if (m_nav)
            m_nav->clear();
        m_host.reset();
        m_nav = nullptr;
        // Objects given to deleteLater are destroyed now. Otherwise they could live on into the
        // next test and react to its answers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A fault set by a remote test would stay active on the shared server, also when that test
        // failed half way.
        QVERIFY(m_server.clearFault(QStringLiteral("get_db_searchresult.php")));
    }

    void cleanupTestCase() { m_server.stop(); }

    // ---- local search on the sample database --------------------------------------------------------------

    void local_wildcardsAndSeveralCriteria_data()
    {
        // Each row pairs search criteria with the SQL condition they should amount to. The
        // wildcard names the side on which the text is open: "right" turns Ba into 'Ba%', "left"
        // turns mann into '%mann'.
        QTest::addColumn<QList<DBSearchObject>>("criteria");
        QTest::addColumn<QString>("where");
        QTest::newRow("right") << QList<DBSearchObject>{{"contacts", "last_name", "Ba", "TextInput", "right"}}
                               << "last_name LIKE 'Ba%'";
        QTest::newRow("left") << QList<DBSearchObject>{{"contacts", "last_name", "mann", "TextInput", "left"}}
                              << "last_name LIKE '%mann'";
        QTest::newRow("both") << QList<DBSearchObject>{{"contacts", "company", "tech", "TextInput", "both"}}
                              << "company LIKE '%tech%'";
        QTest::newRow("none-whole-text")
            << QList<DBSearchObject>{{"contacts", "city", "berlin", "TextInput", "none"}}
            << "city LIKE 'berlin'";
        // With "none" nothing is added to the text, but characters typed by the user keep their
        // meaning in LIKE: the underscore in 1_1% stands for one character and the percent sign
        // for the rest.
        QTest::newRow("underscore-keeps-like-meaning")
            << QList<DBSearchObject>{{"contacts", "zip", "1_1%", "TextInput", "none"}} << "zip LIKE '1_1%'";
        // Dropdown criteria compare the lid with "=". Their wildcard has no effect, as the country
        // shows, which is given "both" and still expects country = 1. The criteria are joined with
        // AND.
        QTest::newRow("text-and-two-dropdowns")
            << QList<DBSearchObject>{{"contacts", "company", "a", "TextInput", "both"},
                                     {"contacts", "country", "1", "Dropdown", "both"},
                                     {"contacts", "industry", "2", "Dropdown", "none"}}
            << "company LIKE '%a%' AND country = 1 AND industry = 2";
    }

    void local_wildcardsAndSeveralCriteria()
    {
        QFETCH(QList<DBSearchObject>, criteria);
        QFETCH(QString, where);
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        // The limit is raised because a search with more hits than max_results lists none of them.
        // The check on expected.size() below makes sure that the sample stays under it.
        Xml::setChildText(field.node().child("db"), "max_results", QStringLiteral("3000"));
        const QList<QVariantMap> expected =
            sql(QStringLiteral("SELECT id FROM contacts WHERE ") + where + QStringLiteral(" ORDER BY id"));
        QVERIFY(!expected.isEmpty());
        QVERIFY(expected.size() < 3000);
        // The spy is created before the search, so the answer cannot be missed. Below, the first()
        // of the first signal is its event argument.
        QSignalSpy results(&dc(), &DatabaseController::databaseEvent);
        dc().search(criteria, field);
        QVERIFY(results.wait(60000));
        const auto event = results.first().first().value<DatabaseEvent>();
        QVERIFY(event.result.has_value());
        QList<qlonglong> got;
        for (const QVariantMap &row : *event.result) {
            // The key of a row comes back under the table name plus "_id", so it does not clash
            // with an id column of another table.
            got << row.value(QStringLiteral("contacts_id")).toLongLong();
            // The detail columns with a lookup come back in the selected language.
            QVERIFY(!row.value(QStringLiteral("country")).toString().isEmpty());
        }
        // Both lists are in id order now, so the comparison is about which contacts were found and
        // says nothing about their order.
        std::sort(got.begin(), got.end());
        QList<qlonglong> want;
        for (const QVariantMap &row : expected)
            want << row.value(QStringLiteral("id")).toLongLong();
        QCOMPARE(got, want);
    }

    void local_maxResultsBoundary_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("listed");
        // If 40 names start with Sch, this row sets the limit to 40 and expects 40 rows. The next
        // sets 39 and expects an empty list with a message, not the first 39 rows.
        QTest::newRow("exactly-max") << 0 << true;
        QTest::newRow("one-more-than-max") << -1 << false;
    }

    void local_maxResultsBoundary()
    {
        QFETCH(int, offset);
        QFETCH(bool, listed);
        const int n = sql(QStringLiteral("SELECT COUNT(*) AS n FROM contacts WHERE last_name LIKE 'Sch%'"))
                          .first()
                          .value(QStringLiteral("n"))
                          .toInt();
        // Keeps the lower limit, n - 1, at 2 or more, so the second case is a real limit and not
        // zero.
        QVERIFY(n > 2);
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        Xml::setChildText(field.node().child("db"), "max_results", QString::number(n + offset));
        // Stored before the screen opens, so the input has to take it over by itself. The search
        // then runs without any typing.
        Xml::setChildText(searchfield(field, QStringLiteral("last_name")), "lastValue",
                          QStringLiteral("Sch"));
        DBSearchTablet *s = openTablet(field);
        QVERIFY(s);
        QCOMPARE(textInput(s, QStringLiteral("last_name"))->searchString, QStringLiteral("Sch"));
        s->startSearch();
        if (listed) {
            QTRY_COMPARE_WITH_TIMEOUT(s->list()->itemCount(), n, 60000);
            QVERIFY(s->list()->isEnabled());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(messageOf(s), key("dbSearchMaxResults"), 60000);
            QCOMPARE(s->list()->itemCount(), 0);
            // An empty list alone would look like a search without hits, so the list is disabled
            // as well.
            QVERIFY(!s->list()->isEnabled());
        }
    }

    // Styled inputs are taller than bare ones, and they are styled only when the screen first shows: the
    // criteria pane measures them again then, so no input is cut to the height it had before.
    void tablet_styledCriteriaStandAtTheirHeight()
    {
        Runtime::getInstance().setScreenDpi(264);
        // The theme belongs to this function, while the model holds a plain pointer to it. It is
        // set before the screen opens, because the styles are applied when the screen first shows.
        auto theme = std::make_unique<Theme>(true);
        model().theme = theme.get();
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        DBSearchTablet *s = openTablet(field);
        QVERIFY(s);
        QVERIFY(s->searchFields.size() >= 2);
        for (DBSearchField *f : s->searchFields) {
            // The second measuring comes after the screen is shown, so the height is polled until
            // it equals the size hint.
            QTRY_COMPARE(f->height(), f->sizeHint().height());
            // Caption plus an input at least the kit's touch size high.
            QVERIFY2(f->height() >= int(88 * model().SCALE), qPrintable(QString::number(f->height())));
        }
        // The screen and its deferred deletions must be finished while the theme still exists, and
        // the model's pointer is cleared before the function returns and destroys it.
        m_nav->clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        model().theme = nullptr;
    }

    void local_noCriteriaAndNoResultsMessages()
    {
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        DBSearchTablet *s = openTablet(field);
        QCOMPARE(messageOf(s), key("dbSearchStart"));
        QSignalSpy results(&dc(), &DatabaseController::databaseEvent);
        // The missing criteria are noticed within the call: the message is there at once, and no
        // database answer has been signalled.
        s->startSearch();
        QCOMPARE(messageOf(s), key("dbSearchNoCriteria"));
        QCOMPARE(results.count(), 0);
        // One criterion is enough to start a search. This text matches no company, so the second
        // message comes from a real, empty answer and has to be waited for.
        textInput(s, QStringLiteral("company"))->input()->setText(QStringLiteral("no such company anywhere"));
        s->startSearch();
        QTRY_COMPARE_WITH_TIMEOUT(messageOf(s), key("dbSearchNoResults"), 60000);
    }

    void unknownSearchfieldType_isSkipped()
    {
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        pugi::xml_node odd = searchfield(field, QStringLiteral("company"));
        // Changes the type in the field's own definition, so the screen meets a type it has no
        // input for. It builds the other four, logs the odd one and goes on.
        Xml::setChildText(odd, "type", QStringLiteral("Slider"));
        DBSearchTablet *s = openTablet(field);
        QCOMPARE(s->searchFields.size(), 4);
        QVERIFY(!textInput(s, QStringLiteral("company")));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("unknown type skipped: Slider")));
        // The other criteria still search.
        textInput(s, QStringLiteral("last_name"))->input()->setText(QStringLiteral("Zz-nobody"));
        s->startSearch();
        QTRY_COMPARE_WITH_TIMEOUT(messageOf(s), key("dbSearchNoResults"), 60000);
    }

    // ---- criterion inputs and cascades
    // -----------------------------------------------------------------------

    void textCriterion_writesLastValueAndEmptiedIsNoCriterion()
    {
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        DBSearchTablet *s = openTablet(field);
        DBSearchTextInputField *company = textInput(s, QStringLiteral("company"));
        // Setting the text is enough: the input writes it to the lead's lastValue and to
        // searchString at once, without a search or loss of focus.
        company->input()->setText(QStringLiteral("Acme"));
        QCOMPARE(lastValue(company), QStringLiteral("Acme"));
        QCOMPARE(company->searchString, QStringLiteral("Acme"));
        company->input()->setText(QString());
        // An emptied input leaves an empty lastValue element behind, while the empty searchString
        // keeps the column out of the search.
        QVERIFY(searchfield(field, QStringLiteral("company")).child("lastValue"));
        QCOMPARE(lastValue(company), QString());
        QVERIFY(company->searchString.isEmpty());
        QCOMPARE(company->wildcard, QStringLiteral("both"));
        // No wildcard element: "none"; an empty one: "".
        QCOMPARE(dropdown(s, QStringLiteral("country"))->wildcard, QStringLiteral("none"));
    }

    void cascadeOfTwo_restoresParentAndResetsDependant()
    {
        // The sample's country (child_table region) and region, both with a stored choice.
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        // A dropdown stores the position of its row, not the lid: "2" is the second row after
        // please-choose. The region also gets a stored choice, so that its reset can be seen.
        Xml::setChildText(searchfield(field, QStringLiteral("country")), "lastValue", QStringLiteral("2"));
        Xml::setChildText(searchfield(field, QStringLiteral("region")), "lastValue", QStringLiteral("3"));
        DBSearchTablet *s = openTablet(field);
        DBSearchDropdownField *country = dropdown(s, QStringLiteral("country"));
        DBSearchDropdownField *region = dropdown(s, QStringLiteral("region"));
        // The country is restored once its own rows have arrived. The reload of the region starts
        // only then, so settle() is needed before the region is checked.
        QTRY_COMPARE_WITH_TIMEOUT(country->selectedIndex(), 2, 60000);
        settle();
        // The search needs the lid, so searchString is compared with the lid of row 2 while
        // lastValue keeps the position.
        const QString countryLid = country->rows().at(2).toMap().value(QStringLiteral("lid")).toString();
        QCOMPARE(country->searchString, countryLid);
        QCOMPARE(lastValue(country), QStringLiteral("2"));
        // The region shows the rows of the chosen country, on its please-choose row.
        const QList<QVariantMap> children = sql(
            QStringLiteral(
                "SELECT value FROM lang_lookup_region WHERE lang_id = 2 AND parent_lid = ? AND value <> '' "
                "ORDER BY order_id, value"),
            {countryLid.toInt()});
        QStringList expected{key("pleaseChoose")};
        for (const QVariantMap &r : children)
            expected << r.value(QStringLiteral("value")).toString();
        QTRY_COMPARE_WITH_TIMEOUT(values(region), expected, 60000);
        // The stored 3 is given up, because it counted rows of the unfiltered list and would point
        // to another region in the filtered one. The reset is also written to the lead as "0".
        QCOMPARE(region->selectedIndex(), 0);
        QCOMPARE(lastValue(region), QStringLiteral("0"));
        QVERIFY(region->searchString.isEmpty());

        // Choosing the please-choose row in the parent shows all regions again.
        country->setSelectedIndex(0);
        settle();
        // Without a parent the filter falls away, so the list has to grow beyond the children of
        // one country.
        QTRY_VERIFY_WITH_TIMEOUT(values(region).size() > expected.size(), 60000);
        QCOMPARE(region->selectedIndex(), 0);
    }

    void cascadeOfThree_worksThroughAsStored_data()
    {
        // The first three columns are the stored texts of a, b and c. The others are the rows
        // expected to be selected in a and b and the lists that b and c end with.
        QTest::addColumn<QString>("aLast");
        QTest::addColumn<QString>("bLast");
        QTest::addColumn<QString>("cLast");
        QTest::addColumn<int>("aIndex");
        QTest::addColumn<int>("bIndex");
        QTest::addColumn<QStringList>("bValues");
        QTest::addColumn<QStringList>("cValues");
        const QString pc = key("pleaseChoose");
        const QStringList allC{pc, "C111", "C112", "C121", "C211", "C221"};
        const QStringList allB{pc, "B11", "B12", "B21", "B22"};
        // The parent keeps its stored row; its dependants end on please-choose, filtered by it.
        QTest::newRow("stored-choices") << "1"
                                        << "2"
                                        << "1" << 1 << 0 << QStringList{pc, "B11", "B12"} << allC;
        QTest::newRow("nothing-stored") << QString() << QString() << QString() << 0 << 0 << allB << allC;
        // Position 0 is the please-choose row, so "-1", "0" and an empty text all come to the same
        // as nothing stored: no dropdown filters the next.
        QTest::newRow("minus-one") << "-1"
                                   << "0"
                                   << "" << 0 << 0 << allB << allC;
        // "x" puts a on row 0, so b is not filtered and keeps its stored row 2. In allB that is
        // B12 with lid 12, whose single child is C121. The stored 1 of c is reset by the reload.
        QTest::newRow("not-a-number-is-row-0") << "x"
                                               << "2"
                                               << "1" << 0 << 2 << allB << QStringList{pc, "C121"};
        // lk_a gives three rows with please-choose, so 9 is outside and counts as 0. Then b keeps
        // row 1, which is B11, and c shows the children of 11.
        QTest::newRow("past-the-rows-is-row-0") << "9"
                                                << "1"
                                                << "1" << 0 << 1 << allB << QStringList{pc, "C111", "C112"};
    }

    void cascadeOfThree_worksThroughAsStored()
    {
        QFETCH(QString, aLast);
        QFETCH(QString, bLast);
        QFETCH(QString, cLast);
        QFETCH(int, aIndex);
        QFETCH(int, bIndex);
        QFETCH(QStringList, bValues);
        QFETCH(QStringList, cValues);
        const XmlElement field = cascadeField(cascadeDefinition(aLast, bLast, cLast));
        DBSearchTablet *s = openTablet(field);
        DBSearchDropdownField *a = dropdown(s, QStringLiteral("a"));
        DBSearchDropdownField *b = dropdown(s, QStringLiteral("b"));
        DBSearchDropdownField *c = dropdown(s, QStringLiteral("c"));
        // Three rows are please-choose, A1 and A2. Their arrival shows that the first answer is
        // in, from which settle() can follow the rest.
        QTRY_VERIFY_WITH_TIMEOUT(a->rows().size() == 3, 60000);
        settle();
        QCOMPARE(a->selectedIndex(), aIndex);
        QCOMPARE(a->searchString, aIndex > 0 ? QStringLiteral("1") : QString());
        // For the row "stored-choices", a stands on A1 with lid 1, so b is cut to B11 and B12 and
        // falls back to please-choose. With no choice in b there is nothing to filter c by, so c
        // shows all five values again.
        QCOMPARE(values(b), bValues);
        QCOMPARE(b->selectedIndex(), bIndex);
        QCOMPARE(values(c), cValues);
        QCOMPARE(c->selectedIndex(), 0);
        QVERIFY(c->searchString.isEmpty());
        // The reset of b must reach the lead too, or the next opening would apply the old position
        // to a filtered list.
        if (aIndex > 0)
            QCOMPARE(lastValue(b), QStringLiteral("0"));
    }

    void cascadeThatLoops_endsAfterOnePass()
    {
        // c's child_table leads back to a: every reload would start the next one.
        addFixtureTables();
        const XmlElement field = cascadeField(cascadeDefinition("1", "1", "1", QStringLiteral("lk_a")));
        QSignalSpy answers(&dc(), &DatabaseController::databaseSearchFieldEvent);
        DBSearchTablet *s = openTablet(field);
        // Three answers are the least there can be, one for each dropdown. Waiting for them keeps
        // settle() from ending before the cascade has begun.
        QTRY_VERIFY_WITH_TIMEOUT(answers.count() >= 3, 60000);
        settle();
        const int settled = int(answers.count());
        // A loop could go on after settle() has returned. The pause and one more statement give it
        // the time to show itself, and the count must not have moved.
        QTest::qWait(200);
        drain();
        QCOMPARE(int(answers.count()), settled);
        QVERIFY(settled < 20);
        // The user's change runs one pass again and ends too.
        dropdown(s, QStringLiteral("a"))->setSelectedIndex(2);
        settle();
        const int after = int(answers.count());
        QVERIFY(after > settled);
        // Starting from a, one pass has three dropdowns to reload. The bound leaves room for two
        // answers for each and still catches a pass that repeats.
        QVERIFY(after - settled <= 6);
        // Row 2 of a is A2 with lid 2, so the pass has really filtered b.
        QCOMPARE(values(dropdown(s, QStringLiteral("b"))), (QStringList{key("pleaseChoose"), "B21", "B22"}));
    }

    void answerForAnotherDropdown_changesNothing()
    {
        const XmlElement field = cascadeField(cascadeDefinition(QString(), QString(), QString()));
        DBSearchTablet *s = openTablet(field);
        DBSearchDropdownField *c = dropdown(s, QStringLiteral("c"));
        // Five values and the please-choose row.
        QTRY_COMPARE_WITH_TIMEOUT(c->rows().size(), 6, 60000);
        // An answer carrying an equal copy of c's element is not c's.
        const XmlElement copy = XmlElement::deepCopy(c->data.node());
        // The event has no rows. If c compared the content of the elements and not their identity,
        // it would take this answer and lose its six rows.
        emit dc().databaseSearchFieldEvent(
            DatabaseSearchFieldEvent{DatabaseSearchFieldEvent::SEARCH_FIELD_RESULT, {}, copy});
        QCOMPARE(c->rows().size(), 6);
    }

    // ---- results, details and the transfer ---------------------------------------------------------------

    void details_showMissingValuesAsTheirKind()
    {
        const XmlElement field = cascadeField(cascadeDefinition(QString(), QString(), QString()));
        // The stored position 1 selects A1, whose lid is 1 as well. The search for a = 1 then
        // finds Vera and Vanja but not Veit.
        Xml::setChildText(searchfield(field, QStringLiteral("a")), "lastValue", QStringLiteral("1"));
        DBSearchTablet *s = openTablet(field);
        QTRY_COMPARE_WITH_TIMEOUT(dropdown(s, QStringLiteral("a"))->selectedIndex(), 1, 60000);
        settle();
        s->startSearch();
        QTRY_COMPARE_WITH_TIMEOUT(s->list()->itemCount(), 2, 60000);
        // Finds a detail line by its object name, which is the column. The text "<no label>"
        // differs from the empty text expected for Vera, so a line that is not there cannot pass
        // as an empty one.
        auto valueOf = [&](const QString &name) {
            for (FieldLabel *l : s->detailLabels())
                if (l->objectName() == name)
                    return l->valueLabel()->text();
            return QStringLiteral("<no label>");
        };
        // Vera: NULL email is an empty line; Vanja has one.
        for (int i = 0; i < 2; ++i) {
            // Choosing a row opens the details within the call. The rows are told apart by name,
            // so the test does not depend on their order.
            s->list()->setSelectedIndex(i);
            QVERIFY(s->isDetailView());
            const QString name = DBSearchRenderer::cellText(s->list()->itemAt(i), QStringLiteral("name"));
            QCOMPARE(valueOf(QStringLiteral("name")), name);
            QCOMPARE(valueOf(QStringLiteral("email")),
                     name == QLatin1String("Vera") ? QString() : QStringLiteral("v@example.org"));
        }
        // Two rows have been opened one after the other and there are still two lines, so the
        // lines of the first were replaced and not added to.
        QCOMPARE(s->detailLabels().size(), 2);
        // A remote row's missing child is an empty text, which the label shows as "-".
        const XmlElement item = XmlElement::parse(QStringLiteral("<item><name>R</name></item>"));
        const std::optional<QString> missing = DBSearchLogic::rowValue(QVariant::fromValue(item), "email");
        QVERIFY(missing.has_value());
        // Empty but not null: this is how a remote row's missing column differs from a local NULL,
        // for which there is no value at all.
        QVERIFY(missing->isEmpty() && !missing->isNull());
        // A local row's empty text is "-", its NULL or missing value no text at all.
        QCOMPARE(*DBSearchLogic::rowValue(QVariantMap{{"email", ""}}, "email"), QString(""));
        QVERIFY(!DBSearchLogic::rowValue(QVariantMap{{"email", QVariant()}}, "email").has_value());
        QVERIFY(!DBSearchLogic::rowValue(QVariantMap{}, "email").has_value());

        // Going back also clears the selection, where -1 means no row, so a following choice of
        // the same row is a change again.
        s->back();
        QVERIFY(!s->isDetailView());
        QCOMPARE(s->list()->selectedIndex(), -1);
    }

    void resultRows_areListItemsNamedByTheirColumns()
    {
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        Xml::setChildText(field.node().child("db"), "max_results", QStringLiteral("3000"));
        DBSearchTablet *s = openTablet(field);
        textInput(s, QStringLiteral("last_name"))->input()->setText(QStringLiteral("Sch"));
        s->startSearch();
        QTRY_VERIFY_WITH_TIMEOUT(s->list()->itemCount() > 0, 60000);
        // The rows on screen are made after the items are set, so they are waited for separately.
        QTRY_VERIFY(!s->list()->itemRenderers().isEmpty());
        ListItemRenderer *row = s->list()->itemRenderers().first();
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(row);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::ListItem);
        // The item is taken by the index of the row widget, so the test does not assume that the
        // first widget shows the first item.
        const QVariant item = s->list()->itemAt(row->index());
        // The spoken name of a row consists of the cells of its list columns in their order,
        // joined by ", ".
        QCOMPARE(a->text(QAccessible::Name), QStringList({DBSearchRenderer::cellText(item, "company"),
                                                          DBSearchRenderer::cellText(item, "last_name"),
                                                          DBSearchRenderer::cellText(item, "city")})
                                                 .join(QStringLiteral(", ")));
        // Every control of the screen has a name.
        QStringList unnamed;
        // Goes through the visible widgets that take focus by a click or are buttons. The class
        // names are collected first, so one failure names all the controls without a name and not
        // just the first.
        for (QWidget *w : s->findChildren<QWidget *>()) {
            const bool interactive =
                (w->focusPolicy() & Qt::ClickFocus) || qobject_cast<QAbstractButton *>(w);
            if (!w->isVisibleTo(s) || !interactive)
                continue;
            QAccessibleInterface *wa = QAccessible::queryAccessibleInterface(w);
            if (wa && wa->text(QAccessible::Name).isEmpty())
                unnamed << QString::fromLatin1(w->metaObject()->className());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(','))));
    }

    void apply_intoTextAndDropdownTargets_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("expectedValues");
        QTest::addColumn<int>("written");
        // Options are matched by their name in the given language. In en-GB both o1 and o3 are
        // called Germany, which checks the choice between equal names.
        const QString dropdown = QStringLiteral(
            "<field><id>c</id><type>Dropdown</type><value>0</value><options>"
            "<option><id>o1</id><name><lang lang=\"en-GB\" value=\"Germany\"/></name></option>"
            "<option><id>o2</id><name><lang lang=\"en-GB\" value=\"France\"/></name></option>"
            "<option><id>o3</id><name><lang lang=\"de-DE\" value=\"Germany\"/><lang lang=\"en-GB\" "
            "value=\"Germany\"/></name></option></options></field>");
        const QString text =
            QStringLiteral("<field><id>t</id><type>TextInput</type><value>old</value></field>");
        // A dropdown is printed as value/selectedOptionIndex/selectedOptionID. The last equal
        // option wins: o3 at position 2 gives 2/2/o3. Both fields are written, so the count is 2.
        QTest::newRow("text-and-last-equal-option")
            << text + dropdown << QVariantMap{{"t", "new"}, {"c", "Germany"}} << "t=new;c=2/2/o3" << 2;
        // No option is called Spain, so the old value 0 stays, and neither an index nor an id is
        // added; the dashes stand for these missing elements.
        QTest::newRow("option-without-match-keeps-answer")
            << dropdown << QVariantMap{{"c", "Spain"}} << "c=0/-/-" << 0;
        QTest::newRow("empty-and-null-skip") << text << QVariantMap{{"t", ""}} << "t=old" << 0;
        QTest::newRow("null-skips") << text << QVariantMap{{"t", QVariant()}} << "t=old" << 0;
        // The column "nobody" has no field in the lead. It is passed over and not counted, and the
        // text field is filled all the same.
        QTest::newRow("unknown-field-skipped-others-apply")
            << text << QVariantMap{{"t", "x"}, {"nobody", "y"}} << "t=x" << 1;
        QTest::newRow("date-that-is-no-date-keeps")
            << QStringLiteral(
                   "<field><id>d</id><type>DateCallout</type><value>2026-01-02T10:00:00Z</value></field>")
            << QVariantMap{{"d", "tomorrow"}} << "d=2026-01-02T10:00:00Z" << 0;
        // A text that does not fit the kind of the field leaves the answer as it was, like the
        // date above.
        QTest::newRow("switch-that-is-no-switch-keeps")
            << QStringLiteral("<field><id>s</id><type>ToggleSwitch</type><value>false</value></field>")
            << QVariantMap{{"s", "Germany"}} << "s=false" << 0;
    }

    void apply_intoTextAndDropdownTargets()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantMap, row);
        QFETCH(QString, expectedValues);
        QFETCH(int, written);
        const XmlElement lead =
            XmlElement::parse(QStringLiteral("<lead><page>") + fields + QStringLiteral("</page></lead>"));
        // Makes one match for each column of the row, with the column name serving as the field id
        // too, so the test data needs no separate mapping.
        QString matching = QStringLiteral("<db><matching>");
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            matching +=
                QStringLiteral("<match><field_id>%1</field_id><col_name>%1</col_name></match>").arg(it.key());
        const XmlElement db = XmlElement::parse(matching + QStringLiteral("</matching></db>"));
        QCOMPARE(DBSearchLogic::apply(db.node(), row, lead.node(), QStringLiteral("en-GB")), written);
        QStringList got;
        // The fields are read in document order. The expected text therefore follows the order of
        // the fields in the lead and not that of the map, which is sorted by key.
        for (pugi::xml_node f : Xml::descendants(lead.node(), "field")) {
            QString v = Xml::childText(f, "id") + QLatin1Char('=') + Xml::childText(f, "value");
            if (Xml::childText(f, "type") == QLatin1String("Dropdown")) {
                auto orDash = [](const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; };
                v += QLatin1Char('/') + orDash(Xml::childText(f, "selectedOptionIndex")) + QLatin1Char('/') +
                     orDash(Xml::childText(f, "selectedOptionID"));
            }
            got << v;
        }
        QCOMPARE(got.join(QLatin1Char(';')), expectedValues);
    }

    void apply_takesTheRowChosenWhenDetailsOpened()
    {
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        Xml::setChildText(field.node().child("db"), "max_results", QStringLiteral("3000"));
        DBSearchTablet *s = openTablet(field);
        DBSearchTextInputField *last = textInput(s, QStringLiteral("last_name"));
        last->input()->setText(QStringLiteral("Sch"));
        s->startSearch();
        QTRY_VERIFY_WITH_TIMEOUT(s->list()->itemCount() > 1, 60000);
        s->list()->setSelectedIndex(1);
        // Kept as a copy, because the second search replaces the rows of the list.
        const QVariant chosen = s->list()->itemAt(1);
        // A later answer replaces the rows before apply.
        last->input()->setText(QStringLiteral("Mü"));
        s->startSearch();
        // The old rows may still be in the list directly after startSearch. A first row that
        // starts with the new text shows that the new answer has arrived and that the chosen row
        // is no longer listed.
        QTRY_VERIFY_WITH_TIMEOUT(
            s->list()->isEnabled() &&
                DBSearchRenderer::cellText(s->list()->itemAt(0), "last_name").startsWith("Mü"),
            60000);
        s->apply();
        QCOMPARE(m_nav->activeScreenID(), QStringLiteral("editor"));
        const pugi::xml_node lead = model().currentLead.node();
        // The written values have to be those of the row whose details were opened. Reading the
        // list by index 1 at this point would give a contact of the second search.
        QCOMPARE(Xml::childText(Xml::findDescendant(lead, "field", "id", "last_name"), "value"),
                 DBSearchRenderer::cellText(chosen, "last_name"));
        QCOMPARE(Xml::childText(Xml::findDescendant(lead, "field", "id", "email"), "value"),
                 DBSearchRenderer::cellText(chosen, "email"));
    }

    void apply_withoutChosenRowDoesNothing()
    {
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        // Taken after lookupField has set the lead and before the screen opens, so it also shows
        // that opening the screen leaves this lead unchanged.
        const QString before = model().currentLead.toString();
        DBSearchTablet *s = openTablet(field);
        s->apply();
        QCOMPARE(m_nav->activeScreenID(), QStringLiteral("dbSearch"));
        // The static call gets an invalid row directly and reports by false that nothing was
        // applied.
        QVERIFY(!DBSearchBase::applyRow(field, QVariant()));
        QCOMPARE(model().currentLead.toString(), before);
    }

    void noLanguage_findsNothingAndIsLogged()
    {
        model().setLangSelected(-1);
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        QSignalSpy results(&dc(), &DatabaseController::databaseEvent);
        dc().search({{"contacts", "last_name", "S", "TextInput", "right"}}, field);
        QVERIFY(results.wait(60000));
        // The answer still comes, but without a result. That is different from an empty list of
        // rows, which would mean that the search ran and found nothing.
        QVERIFY(!results.first().first().value<DatabaseEvent>().result.has_value());
        QVERIFY(TestEnv::logText().contains(QStringLiteral("no language selected")));
    }

    void refusedName_takesTheSearchFailurePath()
    {
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        // sqlite_master is SQLite's own schema table and does exist, so the text "no such table"
        // shows that the name was turned down and not that it was missing.
        Xml::setChildText(field.node().child("db").child("tables").child("table"), "name",
                          QStringLiteral("sqlite_master"));
        QSignalSpy results(&dc(), &DatabaseController::databaseEvent);
        dc().search({{"sqlite_master", "sql", "x", "TextInput", "both"}}, field);
        QTRY_VERIFY_WITH_TIMEOUT(
            TestEnv::logText().contains(QStringLiteral("localSearchError: no such table: sqlite_master")),
            60000);
        QCOMPARE(dc().popup()->subline(), QStringLiteral("no such table: sqlite_master"));
        // A failed search takes the way of the log and the popup; listeners to databaseEvent hear
        // nothing of it.
        QCOMPARE(results.count(), 0);
    }

    void results_reachListenersAfterTheCallInRequestOrder()
    {
        const XmlElement field = cascadeField(cascadeDefinition(QString(), QString(), QString()));
        QStringList order;
        // The handlers below hold references to local variables. Deleting this object at the end
        // disconnects them, so a later answer cannot reach variables that are gone.
        auto *context = new QObject(this);
        connect(
            &dc(), &DatabaseController::databaseSearchFieldEvent, context,
            [&](const DatabaseSearchFieldEvent &e) { order << Xml::childText(e.fieldData.node(), "col"); });
        connect(&dc(), &DatabaseController::databaseEvent, context,
                [&](const DatabaseEvent &) { order << "search"; });
        const pugi::xml_node search = field.node().child("db").child("search");
        dc().getSearchFieldData(field.sub(Xml::findDescendant(search, "searchfield", "col", "c")));
        dc().search({{"visitors", "name", "V", "TextInput", "right"}}, field);
        dc().getSearchFieldData(field.sub(Xml::findDescendant(search, "searchfield", "col", "a")), "x");
        dc().getSearchFieldData(field.sub(Xml::findDescendant(search, "searchfield", "col", "b")));
        // No answer may arrive inside the request itself. Callers can thus finish their own work
        // before a listener runs.
        QVERIFY(order.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 4, 60000);
        // The four requests are of different kinds and cost, yet their answers come in the order
        // of the calls: a quick one does not overtake a slow one.
        QCOMPARE(order, (QStringList{"c", "search", "a", "b"}));
        delete context;
    }

    // ---- remote search against the stand-in
    // -----------------------------------------------------------------

    void remote_answers_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("col");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("rows");
        QTest::newRow("rows") << ""
                              << "customer_no"
                              << "C10000"
                              << "" << true;
        // The letter e occurs in so many company names that the server refuses with its code for
        // too many hits, which is shown as the same text as for a local search.
        QTest::newRow("too-many-1001") << ""
                                       << "company"
                                       << "e" << key("dbSearchMaxResults") << false;
        QTest::newRow("items-and-msg-lists-items") << "msg"
                                                   << "customer_no"
                                                   << "C100001"
                                                   << "" << true;
        // An empty body counts as a search without hits, while a body that is not well-formed XML
        // counts as a failed connection.
        QTest::newRow("empty-body") << "empty_body"
                                    << "customer_no"
                                    << "C100001" << key("dbSearchNoResults") << false;
        QTest::newRow("malformed") << "malformed_xml"
                                   << "customer_no"
                                   << "C100001" << key("connectionError") << false;
    }

    void remote_answers()
    {
        QFETCH(QString, fault);
        QFETCH(QString, col);
        QFETCH(QString, criterion);
        QFETCH(QString, message);
        QFETCH(bool, rows);
        // The fault has to be in place before the search is sent; cleanup takes it away again.
        if (!fault.isEmpty())
            QVERIFY(m_server.setFault(QStringLiteral("get_db_searchresult.php"), fault));
        const XmlElement field = lookupField(m_sheetRemote, QStringLiteral("customer_lookup"));
        DBSearchTablet *s = openTablet(field);
        DBSearchTextInputField *input = textInput(s, col);
        QVERIFY(input);
        DBSearchField *first = input;
        input->input()->setText(criterion);
        // Requests are numbered by the server. Asking for those after this number leaves out the
        // ones of the update and of earlier tests.
        const qint64 since = m_server.lastSeq();
        s->startSearch();
        if (rows) {
            QTRY_VERIFY_WITH_TIMEOUT(s->list()->itemCount() > 0 && s->list()->isEnabled(), 60000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(messageOf(s), message, 60000);
            QCOMPARE(s->list()->itemCount(), 0);
        }
        // The search variables went out hand-encoded; the failure lines carry no query.
        const QList<DemoServer::Request> sent = m_server.requests(since);
        QVERIFY(!sent.isEmpty());
        // The log may hold neither the search text, which would stand after the column name with
        // the prefix "s_", nor the password variable.
        QVERIFY(!TestEnv::logText().contains(QStringLiteral("s_") + first->col + QLatin1Char('=')));
        QVERIFY(!TestEnv::logText().contains(QStringLiteral("pw=")));
    }

    void remote_sendsVariablesAndNoLanguageAsEmpty_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("langID");
        // As before, position 1 is the language with lang_id 2, and -1 means that none is
        // selected.
        QTest::newRow("english") << 1 << "2";
        QTest::newRow("none-selected") << -1 << "";
    }

    void remote_sendsVariablesAndNoLanguageAsEmpty()
    {
        QFETCH(int, language);
        QFETCH(QString, langID);
        model().setLangSelected(language);
        const XmlElement field = lookupField(m_sheetRemote, QStringLiteral("customer_lookup"));
        const qint64 since = m_server.lastSeq();
        QSignalSpy answers(&dc(), &DatabaseController::databaseRemoteEvent);
        // Characters that a query encoder would leave alone reach the server as typed.
        dc().search({{"contacts", "company", "a+b %26 c", "TextInput", "both"},
                     {"contacts", "customer_no", "C1", "TextInput", "none"}},
                    field);
        QVERIFY(answers.wait(60000));
        QList<DemoServer::Request> sent;
        // Other calls to the server may fall into the same time, so only those to the search
        // script are counted. There must be exactly one, with both criteria in it.
        for (const DemoServer::Request &r : m_server.requests(since))
            if (r.path.endsWith(QLatin1String("get_db_searchresult.php")))
                sent << r;
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().vars.value(QStringLiteral("langID")), langID);
        QCOMPARE(sent.first().vars.value(QStringLiteral("search_field_id")),
                 QStringLiteral("customer_lookup"));
        // Sent as they are, the plus sign would be read as a space and %26 as an ampersand.
        // Arriving unchanged shows that both characters were encoded on the way out.
        QCOMPARE(sent.first().vars.value(QStringLiteral("s_company")), QStringLiteral("a+b %26 c"));
        QCOMPARE(sent.first().vars.value(QStringLiteral("s_customer_no")), QStringLiteral("C1"));
        QVERIFY(!sent.first().vars.contains(QStringLiteral("version")));
    }

    void remote_otherCodeShowsServerMessageAsPlainText()
    {
        const XmlElement field = lookupField(m_sheetRemote, QStringLiteral("customer_lookup"));
        // An unknown column makes the sample server answer with code 1002 and a text.
        pugi::xml_node sf = field.node().child("db").child("search").child("searchfield");
        // The markup in the column name comes back in the server's error text, which makes this a
        // test of how the message is displayed as well.
        Xml::setChildText(sf, "col", QStringLiteral("<b>nothere</b>"));
        DBSearchTablet *s = openTablet(field);
        qobject_cast<DBSearchTextInputField *>(s->searchFields.first())
            ->input()
            ->setText(QStringLiteral("x"));
        s->startSearch();
        // Waits for the beginning only and compares the whole text afterwards, so a wrong ending
        // is reported with both texts and not as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(messageOf(s).startsWith(QStringLiteral("Server Error: 1002 ")), 60000);
        QCOMPARE(messageOf(s), QStringLiteral("Server Error: 1002 Unknown search column: <b>nothere</b>"));
        QVERIFY(!s->message()->isHtmlMode());
    }

    void remote_lateAnswerAfterCloseReachesNobody()
    {
        QVERIFY(m_server.setFault(QStringLiteral("get_db_searchresult.php"), QStringLiteral("hang")));
        const XmlElement field = lookupField(m_sheetRemote, QStringLiteral("customer_lookup"));
        DBSearchTablet *s = openTablet(field);
        qobject_cast<DBSearchTextInputField *>(s->searchFields.first())
            ->input()
            ->setText(QStringLiteral("C10000"));
        QSignalSpy answers(&dc(), &DatabaseController::databaseRemoteEvent);
        const qint64 since = m_server.lastSeq();
        s->startSearch();
        // The request has to be at the server before the screen is closed; otherwise the test
        // would be about a search that was not sent.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(since).isEmpty(), 60000);
        QPointer<DBSearchTablet> gone = s;
        s->closeButton()->click();
        QCOMPARE(m_nav->activeScreenID(), QStringLiteral("editor"));
        // The screen is destroyed after the click has been handled, so this is polled through a
        // QPointer, which turns null by itself.
        QTRY_VERIFY(!gone);
        // A screen opened meanwhile sees the stalled answer as its own search's.
        QVERIFY(m_server.clearFault(QStringLiteral("get_db_searchresult.php")));
        // Clearing the fault releases the held answer. The controller still signals it as a normal
        // result, and with no search screen left the editor stays active.
        QVERIFY(answers.wait(60000));
        QCOMPARE(answers.first().first().value<DatabaseRemoteEvent>().type,
                 DatabaseRemoteEvent::REMOTE_SEARCH_RESULT);
        QCOMPARE(m_nav->activeScreenID(), QStringLiteral("editor"));
    }

    // ---- phone screens
    // ---------------------------------------------------------------------------------------

    void phone_startListDetailAndBack()
    {
        model().isPhone = true;
        m_host->resize(1242, 2688);
        const XmlElement field = lookupField(m_sheetLocal, QStringLiteral("contact_lookup"));
        Xml::setChildText(field.node().child("db"), "max_results", QStringLiteral("3000"));
        Xml::setChildText(searchfield(field, QStringLiteral("last_name")), "lastValue",
                          QStringLiteral("Sch"));
        auto *phone = openScreen<DBSearchPhone>(field);
        QVERIFY(phone);
        // The phone version is one screen with a navigator of its own for start, list and detail.
        // The outer navigator stays on "dbSearch" while the user moves between them.
        ScreenNavigator *inner = phone->navigator();
        QTRY_VERIFY(qobject_cast<DBSearchPhoneStart *>(inner->activeScreen()));
        auto *start = qobject_cast<DBSearchPhoneStart *>(inner->activeScreen());
        // The start screen builds its inputs some time after it has become active, so they must
        // not be looked up before this holds.
        QTRY_VERIFY(start->criteriaBuilt());
        QCOMPARE(start->message()->text(), key("dbSearchStart"));
        QCOMPARE(textInput(start, QStringLiteral("last_name"))->searchString, QStringLiteral("Sch"));
        start->startSearch();
        // Rows lead to the list screen by themselves; a search without rows stays on the start
        // screen, as the end of this test shows.
        QTRY_COMPARE_WITH_TIMEOUT(inner->activeScreenID(), DBSearchPhone::LIST, 60000);
        auto *list = qobject_cast<DBSearchPhoneList *>(inner->activeScreen());
        QVERIFY(list);
        QTRY_VERIFY(list->list());
        const int n = list->list()->itemCount();
        QVERIFY(n > 1);
        list->list()->setSelectedIndex(1);
        QTRY_COMPARE(inner->activeScreenID(), DBSearchPhone::DETAIL);
        auto *detail = qobject_cast<DBSearchPhoneDetail *>(inner->activeScreen());
        QTRY_VERIFY(detail && detail->isInitialized());
        QVERIFY(!detail->detailLabels().isEmpty());
        detail->backButton()->click();
        QTRY_COMPARE(inner->activeScreenID(), DBSearchPhone::LIST);
        // The active screen is fetched anew after going back, since the list may have been built
        // again and the old pointer may be out of date.
        auto *again = qobject_cast<DBSearchPhoneList *>(inner->activeScreen());
        QTRY_VERIFY(again && again->list());
        // The same number of rows is back without a second search, so the result outlives the list
        // screen. The selection does not, and the row can be chosen again.
        QCOMPARE(again->list()->itemCount(), n);
        QCOMPARE(again->list()->selectedIndex(), -1);
        again->backButton()->click();
        QTRY_COMPARE(inner->activeScreenID(), DBSearchPhone::START);
        auto *restart = qobject_cast<DBSearchPhoneStart *>(inner->activeScreen());
        QTRY_VERIFY(restart && restart->criteriaBuilt());
        QCOMPARE(restart->message()->text(), key("dbSearchStart"));
        // The text comes from the stored lastValue, while the message is back at its first text.
        QCOMPARE(textInput(restart, QStringLiteral("last_name"))->input()->text(), QStringLiteral("Sch"));
        // No rows keeps the user on the start screen with the message; twice makes it blink, same text.
        textInput(restart, QStringLiteral("last_name"))->input()->setText(QStringLiteral("Zz-nobody"));
        restart->startSearch();
        QTRY_COMPARE_WITH_TIMEOUT(restart->message()->text(), key("dbSearchNoResults"), 60000);
        QCOMPARE(inner->activeScreenID(), DBSearchPhone::START);
    }

    // ---- end to end: lead, lookup button, search, details, apply, saved lead file -------------------------

    void endToEnd_lookupFillsTheSavedLead_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("tablet") << false;
        QTest::newRow("phone") << true;
    }

    void endToEnd_lookupFillsTheSavedLead()
    {
        QFETCH(bool, phone);
        model().isPhone = phone;
        m_host->resize(phone ? QSize(1242, 2688) : QSize(2048, 1536));
        m_nav->addScreen<Editor>(QStringLiteral("editor"));
        StorageController &storage = StorageController::getInstance();
        // A new lead is made from the selected sheet and user, so one of each is put into the
        // model and selected by position 0. The sheet is copied to keep the shared one unchanged.
        model().sheets->setItems({XmlElement::deepCopy(m_sheetLocal.node())});
        model().users->setItems({XmlElement::parse(QByteArray("<user username=\"anna\"/>"))});
        model().sheetSelected = 0;
        model().userSelected = 0;
        model().leads->clear();
        storage.createNewLead();
        QVERIFY(model().hasOpenLead());
        auto *editor = qobject_cast<Editor *>(m_nav->show(QStringLiteral("editor")));
        QVERIFY(editor);
        QTRY_VERIFY(editor->initialized);
        // The lookup field is on the second page.
        editor->container()->scrollToPage(1, 0);
        // The page number is written to the lead and counts from 0, so "1" is the second page.
        // Waiting for it shows that the scrolling has taken effect.
        QTRY_COMPARE(Xml::childText(model().currentLead.node(), "selectedPageIndex"), QStringLiteral("1"));
        DBSearchButtonField *button = nullptr;
        // The assignment inside the condition is intended: the macro repeats the expression until
        // the field has been found and has made its button.
        QTRY_VERIFY((button = editor->findChild<DBSearchButtonField *>()) && button->btn);
        QVERIFY(button->btn->isEnabled());
        button->btn->click();
        QCOMPARE(m_nav->activeScreenID(), DBSearchButtonField::SCREEN_ID);

        // Tablet and phone start screen share this base class, so the criteria are filled and the
        // search is started by the same lines for both.
        DBSearchBase *search = nullptr;
        ScreenNavigator *inner = nullptr;
        if (phone) {
            auto *p = qobject_cast<DBSearchPhone *>(m_nav->activeScreen());
            QVERIFY(p);
            QTRY_VERIFY(p->navigator());
            inner = p->navigator();
            // The cast below is reached only when the qobject_cast before it has succeeded, so the
            // type is certain by then.
            QTRY_VERIFY((search = qobject_cast<DBSearchPhoneStart *>(inner->activeScreen())) &&
                        static_cast<DBSearchPhoneStart *>(search)->criteriaBuilt());
        } else {
            search = qobject_cast<DBSearchTablet *>(m_nav->activeScreen());
            QVERIFY(search);
        }
        // A contact of the sample, found by its own last name and company (the definition allows 50 rows).
        const QVariantMap someone =
            sql(QStringLiteral("SELECT last_name, company FROM contacts WHERE id = 1")).value(0);
        const QString lastName = someone.value(QStringLiteral("last_name")).toString();
        QVERIFY(!lastName.isEmpty());
        textInput(search, QStringLiteral("last_name"))->input()->setText(lastName);
        textInput(search, QStringLiteral("company"))
            ->input()
            ->setText(someone.value(QStringLiteral("company")).toString());
        search->startSearch();
        QVariant row;
        if (phone) {
            QTRY_COMPARE_WITH_TIMEOUT(inner->activeScreenID(), DBSearchPhone::LIST, 60000);
            auto *list = qobject_cast<DBSearchPhoneList *>(inner->activeScreen());
            QTRY_VERIFY(list->list() && list->list()->itemCount() > 0);
            // Taken before the row is chosen, because choosing it leaves the list screen.
            row = list->list()->itemAt(0);
            list->list()->setSelectedIndex(0);
            QTRY_COMPARE(inner->activeScreenID(), DBSearchPhone::DETAIL);
            auto *detail = qobject_cast<DBSearchPhoneDetail *>(inner->activeScreen());
            QTRY_VERIFY(detail && detail->applyButton());
            detail->applyButton()->click();
        } else {
            auto *tablet = static_cast<DBSearchTablet *>(search);
            QTRY_VERIFY_WITH_TIMEOUT(tablet->list()->itemCount() > 0 && tablet->list()->isEnabled(), 60000);
            row = tablet->list()->itemAt(0);
            tablet->list()->setSelectedIndex(0);
            // The apply button shows with the details, which the choice above has opened without a
            // delay.
            QVERIFY(tablet->applyButton()->isVisible());
            tablet->applyButton()->click();
        }
        QCOMPARE(m_nav->activeScreenID(), QStringLiteral("editor"));
        // The criteria stay in the lead; the row's values are in its fields, and in its file after a save.
        QVERIFY(storage.saveCurrentLead());
        // The lead is read back from its file, so the following checks cover the saving too and
        // not just the document in memory.
        QString error;
        const XmlElement back = StorageController::readLeadFile(
            StorageController::leadFilePath(model().leads->at(0).fileURL), &error);
        QVERIFY2(back, qPrintable(error));
        // In the sample these fields have the same id as the column they are filled from, so one
        // name serves for both sides.
        for (const char *id : {"company", "last_name", "first_name", "email", "city"}) {
            const QString expected = DBSearchRenderer::cellText(row, QLatin1String(id));
            // Without this, a column that is empty in the row and a field that was not filled
            // would compare as equal.
            QVERIFY(!expected.isEmpty());
            QCOMPARE(
                Xml::childText(Xml::findDescendant(back.node(), "field", "id", QLatin1String(id)), "value"),
                expected);
        }
        // The country dropdown took the option named like the row's country.
        const pugi::xml_node country = Xml::findDescendant(back.node(), "field", "id", "country");
        const int index = Xml::childText(country, "selectedOptionIndex").toInt();
        // The names are collected in the order of the options, so the stored index can be checked
        // against the country's name in the row.
        QStringList options;
        for (pugi::xml_node option : country.child("options").children("option"))
            options << Xml::nameText(option, QStringLiteral("en-GB"));
        QVERIFY(index >= 0 && index < options.size());
        QCOMPARE(options.at(index), DBSearchRenderer::cellText(row, "country"));
        // A dropdown keeps its position twice, in value and in selectedOptionIndex, and the two
        // must agree.
        QCOMPARE(Xml::childText(country, "value"), QString::number(index));
        // Goes through the lookup field first, because the lead also has an ordinary field for the
        // last name. The criterion has to be saved with the lead, so the search can be opened
        // again with it.
        QCOMPARE(Xml::childText(
                     Xml::findDescendant(Xml::findDescendant(back.node(), "field", "id", "contact_lookup"),
                                         "searchfield", "col", "last_name"),
                     "lastValue"),
                 lastName);
        m_nav->clear();
    }

    void buttonField_disabledWithoutReadyDatabaseOrDefinition_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("db");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ready-with-definition") << true << "<db><mode>local</mode></db>" << true;
        QTest::newRow("not-ready") << false << "<db><mode>local</mode></db>" << false;
        // An empty db element counts like a missing one: without a definition there is nothing to
        // search.
        QTest::newRow("empty-db") << true << "<db/>" << false;
        QTest::newRow("no-db") << true << "" << false;
    }

    void buttonField_disabledWithoutReadyDatabaseOrDefinition()
    {
        QFETCH(bool, ready);
        QFETCH(QString, db);
        QFETCH(bool, enabled);
        model().dbReady = ready;
        const XmlElement field =
            XmlElement::parse(QStringLiteral("<field><id>x</id><type>dbsearch</type>%1</field>").arg(db));
        // The field stands alone, without a window, a lead or a validator, so just the ready flag
        // and its own element decide about the button.
        DBSearchButtonField f(field, [](const QString &) -> FieldValidator * { return nullptr; });
        // The field is not shown here, so it has to be told to build its button.
        f.ensureInitialized();
        QCOMPARE(f.btn->isEnabled(), enabled);
        QCOMPARE(Kit::alpha(f.btn), enabled ? 1.0 : 0.5);
        f.btn->click();
        // Both sides are truth values: the search screen must be active exactly when the button
        // was enabled. In the other rows the click has to leave the navigator as it was.
        QCOMPARE(m_nav->activeScreenID() == DBSearchButtonField::SCREEN_ID, enabled);
    }
};

QTEST_MAIN(TestDBSearch)
#include "tst_dbsearch.moc"
