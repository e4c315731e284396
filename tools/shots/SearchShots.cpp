/*
 * Fills the local database with a few contacts, runs the search screens against it and saves a
 * picture of each step. SQL results and screen changes arrive through the event loop, so the code
 * waits on a condition before it goes on. The search value is written into the lead's lookup field
 * before that field is handed to the screen. A tablet shows results and details on one screen,
 * while the phone screen has a navigator of its own that moves from criteria to list to details.
 * Navigator, languages and device kind in the shared model are saved first and put back at the
 * end.
 */
#include "SearchShots.h"

#include "Model.h"
#include "controller/DatabaseController.h"
#include "kit/KitRender.h"
#include "kit/List.h"
#include "kit/PopUpManager.h"
#include "kit/Screen.h"
#include "kit/ScreenNavigator.h"
#include "platform/SqlConnection.h"
#include "screens/dbsearch/DBSearchPhone.h"
#include "screens/dbsearch/DBSearchPhoneList.h"
#include "screens/dbsearch/DBSearchPhoneStart.h"
#include "screens/dbsearch/DBSearchTablet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Gives the navigator something to show under the id "editor" without building the real editor.
class EditorPlaceholder : public Screen
{
public:
    QString styleLookupKey() const override { return QStringLiteral("Screen"); }
};

// Keeps events running while it checks the condition again and again, and returns false when the
// time runs out. The condition may be called many times, so it has to be cheap and repeatable.
bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    return QTest::qWaitFor(done, ms);
}

// A few contacts with countries in English, as the update would leave them.
bool fillDatabase()
{
    DatabaseController &dc = DatabaseController::getInstance();
    dc.init(false);
    if (!waitFor([&] { return dc.connection()->isOpen(); }))
        return false;
    QStringList s;
    // Tables from an earlier run are dropped first; otherwise CREATE TABLE would fail on them.
    s << QStringLiteral("DROP TABLE IF EXISTS contacts")
      << QStringLiteral("DROP TABLE IF EXISTS lang_lookup_country")
      << QStringLiteral("DROP TABLE IF EXISTS lang_lookup_region")
      << QStringLiteral("DROP TABLE IF EXISTS lang_lookup_industry")
      << QStringLiteral(
             "CREATE TABLE contacts (id INTEGER PRIMARY KEY, customer_no TEXT, badge TEXT, company TEXT, "
             "first_name TEXT, last_name TEXT, email TEXT, phone TEXT, street TEXT, zip TEXT, city TEXT, "
             "country INTEGER, region INTEGER, industry INTEGER)");
    // The three lookup tables share one layout, so one statement serves them all.
    for (const char *t : {"lang_lookup_country", "lang_lookup_region", "lang_lookup_industry"})
        s << QStringLiteral("CREATE TABLE %1 (lid INTEGER, lang_id INTEGER, value TEXT, parent_lid INTEGER, "
                            "order_id INTEGER)")
                 .arg(QLatin1String(t));
    const char *countries[] = {"Germany", "Austria", "Switzerland"};
    // The first arg() fills both places marked %1, so Germany becomes (1, 2, 'Germany', 0, 1). The
    // language id 2 has to match the lang_id that shootSearch() puts into the model.
    for (int i = 0; i < 3; ++i)
        s << QStringLiteral("INSERT INTO lang_lookup_country VALUES (%1, 2, '%2', 0, %1)")
                 .arg(i + 1)
                 .arg(QLatin1String(countries[i]));
    // The fourth value is the country's lid: Bavaria and Berlin belong to 1, Vienna to 2 and
    // Zurich to 3.
    s << QStringLiteral(
        "INSERT INTO lang_lookup_region VALUES (1, 2, 'Bavaria', 1, 1), (2, 2, 'Berlin', 1, 2), "
        "(3, 2, 'Vienna', 2, 3), (4, 2, 'Zurich', 3, 4)");
    s << QStringLiteral(
        "INSERT INTO lang_lookup_industry VALUES (1, 2, 'Engineering', 0, 1), (2, 2, 'Retail', 0, 2)");
    // Company, first name, last name, city, then the ids of country, region and industry. The ids
    // are text here but go into the statement without quotes, as numbers.
    const char *people[][7] = {{"Brandt Maschinenbau GmbH", "Jonas", "Bauer", "Munich", "1", "1", "1"},
                               {"Alpenblick Handel AG", "Lea", "Berger", "Vienna", "2", "3", "2"},
                               {"Bergwerk Systems", "Mia", "Brunner", "Zurich", "3", "4", "1"},
                               {"Spree Logistik", "Noah", "Becker", "Berlin", "1", "2", "2"},
                               {"Isar Elektronik", "Emma", "Baumann", "Munich", "1", "1", "1"},
                               {"Donau Feinmechanik", "Paul", "Bichler", "Linz", "2", "3", "1"}};
    int id = 0;
    for (const auto &p : people) {
        ++id;
        // The id is filled in first, everywhere %1 stands, so the first contact gets customer
        // number C10001 and zip 80001. The second arg() call then fills %2 to %9 in order with its
        // eight values.
        s << QStringLiteral("INSERT INTO contacts VALUES (%1, 'C1000%1', 'B%1', '%2', '%3', '%4', '%5', '+49 "
                            "89 %1%1%1', "
                            "'Hauptstrasse %1', '8000%1', '%6', %7, %8, %9)")
                 .arg(id)
                 .arg(QLatin1String(p[0]), QLatin1String(p[1]), QLatin1String(p[2]),
                      QString::fromLatin1(p[1]).toLower() + QLatin1Char('.') +
                          QString::fromLatin1(p[2]).toLower() + QStringLiteral("@example.com"),
                      QLatin1String(p[3]), QLatin1String(p[4]), QLatin1String(p[5]), QLatin1String(p[6]));
    }
    // finished ends the wait on either outcome, while ok is set by the success callback alone, so
    // an error stops the wait without passing for success.
    bool ok = false;
    bool finished = false;
    dc.connection()->executeBatch(
        s, [](int, const SqlConnection::Result &) {},
        [&] {
            ok = true;
            finished = true;
        },
        [&](const SqlConnection::Error &) { finished = true; });
    if (!waitFor([&] { return finished; }) || !ok)
        return false;
    finished = false;
    // An error counts as an answer too, so the wait ends whichever callback is called.
    dc.connection()->execute(
        QStringLiteral("COMMIT"), [&](const SqlConnection::Result &) { finished = true; },
        [&](const SqlConnection::Error &) { finished = true; });
    waitFor([&] { return finished; });
    Model &m = Model::getInstance();
    // The model learns of the tables, and is marked ready, only after the rows have been written.
    m.localDBTables = {DBTableReference{QStringLiteral("lang_lookup_country"), 1, 0, 0},
                       DBTableReference{QStringLiteral("lang_lookup_region"), 2, 0, 0},
                       DBTableReference{QStringLiteral("lang_lookup_industry"), 3, 0, 0},
                       DBTableReference{QStringLiteral("contacts"), 4, 0, 0}};
    m.dbReady = true;
    return true;
}

// qWait() keeps the event loop running, so animations move on during the pause, which a plain
// sleep would not allow. An empty string marks a failed save.
QString render(QWidget *stage, const QString &path)
{
    // Fades and slides end first.
    QTest::qWait(800);

    return Kit::renderToImage(stage, 1.0, Qt::white).save(path) ? path : QString();
}

} // namespace

QStringList shootSearch(const QString &outDir, const QString &device, QSize stageSize)
{
    QFile file(QStringLiteral(BOOTHWISE_SAMPLE_SHEET));
    // The database is touched only if the sheet could be opened. Either failure returns one empty
    // entry before the screens are built.
    if (!file.open(QIODevice::ReadOnly) || !fillDatabase())
        return {QString()};
    Model &m = Model::getInstance();
    const bool wasPhone = m.isPhone;
    m.currentLead = XmlElement::parse(file.readAll());
    const XmlElement field = m.currentLead.sub(
        Xml::findDescendant(m.currentLead.node(), "field", "id", QStringLiteral("contact_lookup")));
    // The last names of the six sample contacts begin with this letter, so a search by prefix has
    // rows to find.
    Xml::setChildText(Xml::findDescendant(field.node(), "searchfield", "col", QStringLiteral("last_name")),
                      "lastValue", QStringLiteral("B"));
    // The shot's database speaks language 2; earlier shots may have left other languages in the model.
    const QList<XmlElement> languagesBefore = m.languages->items();
    const int langBefore = m.langSelected();
    m.languages->setItems({XmlElement::parse(QStringLiteral("<language lang=\"en-GB\" lang_id=\"2\"/>"))});
    m.setLangSelected(0);

    QWidget stage;
    stage.resize(stageSize);
    stage.show();
    PopUpManager::setRoot(&stage);
    auto *nav = new ScreenNavigator(&stage);
    nav->setTransitionDuration(0);
    nav->setVisible(true);
    nav->addScreen(QStringLiteral("editor"), [] { return new EditorPlaceholder(); });
    // A QPointer turns null if the earlier navigator is destroyed in the meantime, so putting it
    // back cannot leave a dangling pointer.
    QPointer<ScreenNavigator> before = m.nav;
    m.nav = nav;
    const QVariantMap props{{QStringLiteral("data"), QVariant::fromValue(field)}};
    auto shot = [&](const QString &name) { return QDir(outDir).filePath(device + u'-' + name + ".png"); };
    QStringList written;
    if (device == QLatin1String("tablet")) {
        // Set before the screen is created, so the code that builds it already sees the right
        // device kind.
        m.isPhone = false;
        nav->addScreen<DBSearchTablet>(QStringLiteral("dbSearch"), props);
        auto *s = qobject_cast<DBSearchTablet *>(nav->show(QStringLiteral("dbSearch")));
        if (s && waitFor([s] { return s->isInitialized(); })) {
            s->startSearch();
            // Rows arrive after startSearch() has returned. If none come in time the picture is
            // taken anyway, as the result of the wait is not checked.
            waitFor([s] { return s->list()->itemCount() > 0 && s->list()->isEnabled(); });
            written << render(&stage, shot(QStringLiteral("search-results")));
            s->list()->setSelectedIndex(1);
            written << render(&stage, shot(QStringLiteral("search-details")));
        } else {
            written << QString();
        }
    } else {
        m.isPhone = true;
        nav->addScreen<DBSearchPhone>(QStringLiteral("dbSearch"), props);
        auto *p = qobject_cast<DBSearchPhone *>(nav->show(QStringLiteral("dbSearch")));
        DBSearchPhoneStart *start = nullptr;
        // The condition also assigns start, and the chain stops at the first null, so
        // criteriaBuilt() is called only on a real start screen. When the wait succeeds, start is
        // set.
        if (p && waitFor([&] {
                return p->navigator() &&
                       (start = qobject_cast<DBSearchPhoneStart *>(p->navigator()->activeScreen())) &&
                       start->criteriaBuilt();
            })) {
            // The inner navigator has its own transition setting, apart from the one set on the
            // outer navigator.
            p->navigator()->setTransitionDuration(0);
            written << render(&stage, shot(QStringLiteral("search-start")));
            start->startSearch();
            DBSearchPhoneList *list = nullptr;
            // list stays null while another screen is active, which is why it is tested again
            // before a row is selected.
            waitFor([&] {
                return (list = qobject_cast<DBSearchPhoneList *>(p->navigator()->activeScreen())) &&
                       list->list() && list->list()->itemCount() > 0;
            });
            written << render(&stage, shot(QStringLiteral("search-list")));
            if (list)
                list->list()->setSelectedIndex(1);
            // Selecting the second row leads to the detail screen, so the wait is for the screen
            // id and not for a fixed time.
            waitFor([&] { return p->navigator()->activeScreenID() == DBSearchPhone::DETAIL; });
            written << render(&stage, shot(QStringLiteral("search-detail")));
        } else {
            written << QString();
        }
    }
    // The screens are removed before the model gets its old values back, so they do not have to
    // follow the change.
    nav->clear();
    m.nav = before;
    m.isPhone = wasPhone;
    // The languages go back before the index that points into them.
    m.languages->setItems(languagesBefore);
    m.setLangSelected(langBefore);
    PopUpManager::setRoot(nullptr);
    // Runs pending deletions now, while the stage that owns the navigator still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return written;
}
