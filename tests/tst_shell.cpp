// The main shells: which tabs and screens exist in which mode, the rules that guard the open lead when a
// tab is chosen, the prompts they open, the recovery message, and ids that are not registered.
#include "Model.h"
#include "Theme.h"
#include "components/popups/CustomerModeDeleteLeadPopup.h"
#include "components/popups/NoEditPopup.h"
#include "components/popups/NoLeadPopup.h"
#include "components/popups/ServicePopup.h"
#include "components/popups/ValidationPopup.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/List.h"
#include "kit/ListItemRenderer.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "kit/TabBar.h"
#include "kit/ToggleButton.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "screens/Editor.h"
#include "screens/Home.h"
#include "screens/HomePhone.h"
#include "screens/MainScreen.h"
#include "screens/MainScreenPhone.h"
#include "support/AppState.h"
#include "support/TestEnv.h"

#include <QAccessible>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Stands in for the screens other parts of the application provide (overview, content, settings, the
// customer home), so that their tabs exist and the rules around them can be run.
class StandInScreen : public Screen
{
    Q_OBJECT
};

namespace {
// The lead a test starts from; openLead turns each value into model state. Open and Invalid differ
// only in the sheet behind them: the single field is empty in both, but only Invalid makes it
// mandatory. XmlVerified is a valid lead whose entry in the lead list gets another status
// afterwards.
enum class Lead
{
    None,
    Open,
    Invalid,
    XmlVerified
};

// How far a tab change is expected to have saved. tabRules checks it in two parts: the marker text
// must be in the lead file for any value but None, and the log must show a new status save for
// Status alone. LeadFile therefore means marker written, no status save.
enum class Save
{
    None,
    LeadFile, // the lead document only
    Status,   // the lead document and the status (reference list) to the store
};

// The tablet shell with stand-ins behind the tabs whose screens are not part of this test.
class TabletShell : public MainScreen
{
public:
    // Read by registerScreens, so it has to be set before the shell is initialised; buildShell
    // does that right after construction. False leaves the shell with the screens its base class
    // registers.
    bool standIns = true;

protected:
    void registerScreens() override
    {
        MainScreen::registerScreens();
        if (!standIns)
            return;
        if (Model::getInstance().customerMode)
            registerScreen<StandInScreen>(HOME, pageData(HOME));
        registerScreen<StandInScreen>(OVERVIEW);
        // The content screen takes the layout page of type "more", since the test layouts have no
        // page of a type "content". This line also runs for LAYOUT_WITHOUT_MORE, where tabSets
        // expects neither a content tab nor a registered content screen.
        registerScreen<StandInScreen>(CONTENT, pageData(MORE));
        registerScreen<StandInScreen>(PREFS);
    }
};

// The phone shell; the tablet editor stands in for the phone's, so the phone's rules run on a real editor.
class PhoneShell : public MainScreenPhone
{
public:
    bool standIns = true;

protected:
    void registerScreens() override
    {
        MainScreenPhone::registerScreens();
        if (!standIns)
            return;
        registerScreen<Editor>(EDITOR, pageData(EDITOR));
        registerScreen<StandInScreen>(OVERVIEW);
        registerScreen<StandInScreen>(MORE, pageData(MORE));
        registerScreen<StandInScreen>(PREFS);
    }
};

// The two layouts differ in the "more" page alone. It decides whether the content tab (tablet) or
// the more tab (phone) exists, and so also the position of the settings tab: fifth with the page,
// fourth without it.
const char *LAYOUT_WITH_MORE = "<layout><page><type>home</type></page><page><type>editor</type></page>"
                               "<page><type>more</type></page></layout>";
const char *LAYOUT_WITHOUT_MORE = "<layout><page><type>home</type></page><page><type>editor</type></page>"
                                  "</layout>";

// A sheet with one category, one page and one text field "a" whose value is empty. With mandatory
// set, the placeholder becomes a mandatory element and the empty value fails validation, giving
// exactly one error; otherwise the placeholder becomes nothing and the same empty value passes.
QString sheet(bool mandatory)
{
    return QStringLiteral("<sheet><sheetName>Visitor</sheetName><cat><name><lang lang=\"en-GB\" value=\"C\"/>"
                          "</name><page><name><lang lang=\"en-GB\" value=\"Contact\"/></name><group><col>"
                          "<field><id>a</id><type>TextInput</type><name><lang lang=\"en-GB\" value=\"Name\"/>"
                          "</name>%1<value></value></field></col></group></page></cat></sheet>")
        .arg(mandatory ? QStringLiteral("<mandatory>standard</mandatory>") : QString());
}

// Lets everything that a click or a screen change has posted run to its end. Deferred deletes are
// sent explicitly, because processEvents alone does not deliver them when called outside a running
// event loop. Three rounds are made since handling one event can post another, such as a close
// handler that calls deleteLater.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The class names of all open popups, joined by commas. An empty string means that none is open,
// and a second, unexpected popup makes the text "A,B", so comparing with one name also checks that
// nothing else is open.
QString popupClass()
{
    QStringList names;
    for (QWidget *p : PopUpManager::popUps())
        names << QString::fromLatin1(p->metaObject()->className());
    return names.join(u',');
}

// The first open popup of the wanted type, or null when there is none. Callers check the result
// before they use its buttons, so a prompt that did not open ends the test instead of crashing it.
template<class T> T *popupOf()
{
    for (QWidget *p : PopUpManager::popUps())
        if (auto *hit = qobject_cast<T *>(p))
            return hit;
    return nullptr;
}

// The text of the selected lead's file as it is on disk, not the document in memory; the
// difference between the two is how the tests tell whether a save took place. It is empty when no
// lead is selected or the file cannot be opened, which counts as "marker not written".
QString leadFileText()
{
    const Model &m = Model::getInstance();
    // openLead(Lead::None) sets the selection to -1, so the index has to be checked before the
    // list is read.
    if (!m.leads->inRange(m.leadSelected()))
        return QString();
    QFile f(StorageController::leadFilePath(m.leads->at(m.leadSelected()).fileURL));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Counts finished status saves by their line in the log. The log also holds the saves of earlier
// steps, so a single value says nothing: take the count before and after the action and compare.
// Clearing the log in between would break such a comparison.
int statusSaves()
{
    return int(TestEnv::logText().count(QStringLiteral("StorageController: saveStatus end")));
}
} // namespace

// Lets the two enums travel through QVariant, which addColumn and QFETCH use for the data tables.
// The macro specialises a Qt template and must stand outside any namespace, hence its place after
// the closing brace.
Q_DECLARE_METATYPE(Lead)
Q_DECLARE_METATYPE(Save)

class TestShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_stage;
    // Owned here, while the model only gets the raw pointer. cleanupTestCase therefore clears the
    // model's pointer before it destroys the theme.
    std::unique_ptr<Theme> m_theme;
    // The shell is a child of the stage, and this pointer turns null when it is destroyed. That is
    // why both buildShell and cleanup can delete through it without asking whether a shell exists.
    QPointer<MainShell> m_shell;

    Model &m() { return Model::getInstance(); }

    // Builds a shell on the stage and replaces the one before it. Modes, layout and open lead have
    // to be in the model before the call, because the set of screens and the first screen are
    // settled while the shell initialises. On return the pending events have run and the first
    // screen is shown.
    MainShell *buildShell(bool phone, bool standIns = true)
    {
        delete m_shell;
        // standIns is a member of each test shell, not of MainShell, so it is set through the
        // concrete type before the pointer is widened.
        MainShell *shell;
        if (phone) {
            auto *p = new PhoneShell();
            p->standIns = standIns;
            shell = p;
        } else {
            auto *t = new TabletShell();
            t->standIns = standIns;
            shell = t;
        }
        shell->setParent(m_stage.get());
        shell->setGeometry(m_stage->rect());
        shell->show();
        shell->ensureInitialized();
        // Without a transition time a screen change is complete once settle returns, so tests can
        // check the active screen straight after a click.
        shell->navigator()->setTransitionDuration(0);
        m_shell = shell;
        settle();
        return shell;
    }

    // Brings the model to one of the lead states. None empties the document and the selection but
    // leaves the lead list, the sheets and the users as they are, so a test that creates a lead
    // later has to fill sheets and users itself. The other kinds create a lead through the storage
    // controller, so it also has a file on disk.
    void openLead(Lead kind)
    {
        if (kind == Lead::None) {
            m().currentLead = XmlElement();
            m().setLeadSelected(-1);
            return;
        }
        m().sheets->setItems({XmlElement::parse(sheet(kind == Lead::Invalid))});
        m().users->setItems({XmlElement::parse(QByteArray("<user username=\"anna\"/>"))});
        m().sheetSelected = 0;
        m().userSelected = 0;
        StorageController::getInstance().createNewLead();
        QVERIFY(m().hasOpenLead());
        if (kind == Lead::XmlVerified) {
            // The status is changed on a copy of the list entry, which is then put back through
            // the list. The lead document stays as created, so only this status sets an uploaded
            // lead apart from an open one.
            LeadReference ref = m().leads->at(m().leadSelected());
            ref.status = Model::LEAD_STATUS_XML_VERIFIED;
            m().leads->replace(m().leadSelected(), ref);
        }
    }

    // Chooses a tab by a real mouse click, the way that runs the shell's rules, unlike showScreen,
    // which goes straight to the screen. The position is looked up by screen id since it depends
    // on mode and layout: "prefs" is index 4 with the "more" page and 3 without it.
    void chooseTab(const QString &screen)
    {
        const int index = m_shell->tabIndexOf(screen);
        // Returns from here when the screen has no tab, so the tab bar is not asked for a negative
        // index; the message names the screen.
        QVERIFY2(index >= 0, qPrintable(screen));
        ToggleButton *tab = m_shell->tabBar()->tabAt(index);
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
        settle();
    }

    // The screen id of the selected tab, or an empty string when the index has no entry. It is
    // checked apart from the active screen because the two may differ: under the no-lead prompt
    // the editor tab is selected while home is still shown.
    QString selectedTab() const
    {
        const int i = m_shell->tabBar()->selectedIndex();
        return m_shell->tabScreens().value(i);
    }

private slots:
    // Runs once before all tests. The environment is isolated before the model initialises and
    // creates its folders. Theme, stage and popup root then stay in place for the whole run, while
    // the shells are built anew by each test.
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m().init();
        m().initFolders();
        // A fixed stage size and density, so that the run does not depend on the screen of the
        // machine.
        Runtime::getInstance().setStageSize(QSize(1200, 900));
        Runtime::getInstance().setScreenDpi(264);
        m_theme = std::make_unique<Theme>(true);
        m().theme = m_theme.get();
        m_stage = std::make_unique<QWidget>();
        m_stage->resize(1200, 900);
        m_stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_stage.get()));
        // Popups are placed on the stage, not on the shell, so they outlive a shell that is
        // deleted; cleanup removes them separately.
        PopUpManager::setRoot(m_stage.get());
        // With no fade a closed popup is gone after settle, and the checks for "no popup" need not
        // wait.
        ServicePopup::setFadeDuration(0);
    }

    // Runs before every test and every data row. The layout is set after the reset, so each test
    // starts with the "more" page unless it sets another layout before it builds its shell.
    void init()
    {
        QVERIFY(AppState::reset());
        m().layout = XmlElement::parse(QByteArray(LAYOUT_WITH_MORE));
    }

    // Runs after every row, also when a check has failed halfway, so the tests need no clean-up of
    // their own. The popups go before the shell they belong to, and settle then carries out the
    // deferred deletes so that nothing of them reaches the next row.
    void cleanup()
    {
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        delete m_shell;
        settle();
    }

    // Taken down in the reverse order of use: the popup manager and the model let go of their raw
    // pointers first, and only then are the theme and the stage destroyed.
    void cleanupTestCase()
    {
        PopUpManager::setRoot(nullptr);
        m().theme = nullptr;
        m_theme.reset();
        m_stage.reset();
    }

    // Which tabs exist, in which order, and which screen the shell starts on.
    void tabSets_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("multimedia");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("start");
        const QString more = QString::fromLatin1(LAYOUT_WITH_MORE);
        const QString noMore = QString::fromLatin1(LAYOUT_WITHOUT_MORE);
        QTest::newRow("tablet normal")
            << false << false << false << more << "home,editor,overview,content,prefs"
            << "home";
        // The first three flags are phone, multimedia and customer. Without the "more" page the
        // content tab goes and the settings tab moves up, from index 4 to index 3.
        QTest::newRow("tablet without more page: settings fourth")
            << false << false << false << noMore << "home,editor,overview,prefs"
            << "home";
        QTest::newRow("tablet customer mode") << false << false << true << more << "home,editor,content"
                                              << "home";
        QTest::newRow("tablet multimedia starts on content")
            << false << true << false << more << "content,prefs"
            << "content";
        QTest::newRow("tablet multimedia without more page: settings alone")
            << false << true << false << noMore << "prefs"
            << "prefs";
        QTest::newRow("tablet multimedia without any layout")
            << false << true << false << QString() << "prefs"
            << "prefs";
        QTest::newRow("tablet multimedia and customer") << false << true << true << more << "content"
                                                        << "content";
        // All conditions together leave nothing: multimedia mode drops home, editor and overview,
        // customer mode drops the settings, and the layout has no page for content. The shell must
        // still build, with no tab and no active screen.
        QTest::newRow("tablet multimedia and customer without more page: empty shell")
            << false << true << true << noMore << ""
            << "";
        QTest::newRow("phone normal") << true << false << false << more << "home,editor,overview,more,prefs"
                                      << "home";
        // The customer flag is set, yet the tabs are those of the normal phone, less the "more"
        // tab that this layout does not provide.
        QTest::newRow("phone ignores customer mode")
            << true << false << true << noMore << "home,editor,overview,prefs"
            << "home";
        QTest::newRow("phone multimedia") << true << true << false << more << "more,prefs"
                                          << "more";
    }
    void tabSets()
    {
        QFETCH(bool, phone);
        QFETCH(bool, multimedia);
        QFETCH(bool, customer);
        QFETCH(QString, layout);
        QFETCH(QString, tabs);
        QFETCH(QString, start);
        m().multimediaMode = multimedia;
        m().customerMode = customer;
        // An empty text in the table stands for having no layout at all, so the model gets an
        // empty element instead of the result of parsing nothing.
        m().layout = layout.isEmpty() ? XmlElement() : XmlElement::parse(layout.toUtf8());
        MainShell *shell = buildShell(phone);
        QCOMPARE(shell->tabScreens().join(u','), tabs);
        QCOMPARE(shell->navigator()->activeScreenID(), start);
        // The model has to point at the navigator of this shell, since screens and controllers
        // switch screens through m().nav.
        QCOMPARE(m().nav.data(), shell->navigator());
        // No rule ran for the first selection: nothing was saved, nothing prompted.
        QCOMPARE(popupClass(), QString());
        if (!tabs.isEmpty())
            QCOMPARE(selectedTab(), start);
        // Every screen with a tab is registered, and nothing else of the tab table is.
        for (const QString &id : {MainShell::HOME, MainShell::EDITOR, MainShell::OVERVIEW, MainShell::CONTENT,
                                  MainShell::MORE, MainShell::PREFS})
            QCOMPARE(shell->navigator()->has(id), shell->tabScreens().contains(id));
    }

    // The shells as the application builds them: only the screens that exist have tabs; the labels are the
    // localised texts upper-cased, with an icon in both states of the device's icon size.
    void builtInScreens_haveTabsWithLabelsAndIcons_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<int>("iconSize");
        // The expected size is cut to a whole number, not rounded: a SCALE of 0.75 would give 39
        // for the tablet and 34 for the phone, where 46 * 0.75 is 34.5.
        QTest::newRow("tablet") << false << "home,editor,overview,content,prefs"
                                << int(52 * Model::getInstance().SCALE);
        QTest::newRow("phone") << true << "home,editor,overview,more,prefs"
                               << int(46 * Model::getInstance().SCALE);
    }
    void builtInScreens_haveTabsWithLabelsAndIcons()
    {
        QFETCH(bool, phone);
        QFETCH(QString, tabs);
        QFETCH(int, iconSize);
        MainShell *shell = buildShell(phone, false);
        QCOMPARE(shell->tabScreens().join(u','), tabs);
        QCOMPARE(shell->navigator()->activeScreenID(), MainShell::HOME);
        QVERIFY(phone ? bool(qobject_cast<HomePhone *>(shell->navigator()->activeScreen()))
                      : bool(qobject_cast<Home *>(shell->navigator()->activeScreen())));
        // Home was handed the layout page of type "home".
        auto *home = qobject_cast<HomeBase *>(shell->navigator()->activeScreen());
        QCOMPARE(Xml::childText(home->data.node(), "type"), QStringLiteral("home"));
        // "home" is the first page of the layout, so this compares with that very node: the screen
        // works on the model's layout element, not on one with equal text.
        QCOMPARE(home->data.node(), m().layout.node().child("page"));
        // The localisation key of each tab's label.
        const QHash<QString, QString> keys{{MainShell::HOME, QStringLiteral("home")},
                                           {MainShell::EDITOR, QStringLiteral("editor")},
                                           {MainShell::OVERVIEW, QStringLiteral("overview")},
                                           {MainShell::CONTENT, QStringLiteral("contents")},
                                           {MainShell::MORE, QStringLiteral("contents")},
                                           {MainShell::PREFS, QStringLiteral("settings")}};
        QCOMPARE(shell->tabBar()->count(), int(shell->tabScreens().size()));
        for (int i = 0; i < shell->tabBar()->count(); ++i) {
            const TabBarItem item = shell->tabBar()->itemAt(i);
            QCOMPARE(item.label, m().text(keys.value(shell->tabScreens().at(i))).toUpper());
            QVERIFY(!item.label.isEmpty());
            QCOMPARE(item.icon.tint, std::optional<quint32>(m_theme->COLOR_MAIN_TAB_TEXT));
            QCOMPARE(item.selectedIcon.tint, std::optional<quint32>(m_theme->COLOR_MAIN_TAB_TEXT_SELECTED));
            QVERIFY(!item.icon.texture.isNull());
            QCOMPARE(shell->tabBar()->tabAt(i)->iconSize(), QSizeF(iconSize, iconSize));
            QCOMPARE(shell->tabBar()->tabAt(i)->styleNames(),
                     QStringList{phone ? Theme::TAB_MAIN_PHONE : Theme::TAB_MAIN});
        }
    }

    // The layout table: navigator, line, background and tab bar of each device.
    void layout_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("phoneX");
        QTest::newRow("tablet") << false << false;
        QTest::newRow("phone") << true << false;
        QTest::newRow("phone X portrait") << true << true;
    }
    void layout()
    {
        QFETCH(bool, phone);
        QFETCH(bool, phoneX);
        // Set for the time of the build only. It is cleared before the first check, because a
        // failing check leaves the function at once and the flag would otherwise still be set
        // then.
        m().isPhoneXPortrait = phoneX;
        MainShell *shell = buildShell(phone);
        m().isPhoneXPortrait = false;
        const double s = m().SCALE;
        const int W = shell->width();
        const int H = shell->height();
        // Each height is scaled and then cut to a whole number, as the shell does it. At a SCALE
        // of 0.5 the bar is 50 high on the phone, 75 on the phone X and 64 on the tablet; the
        // phone's line stays 1 at any scale.
        const int tabsH = phone ? int((phoneX ? 150 : 100) * s) : int(128 * s);
        const int lineH = phone ? 1 : int(2 * s);
        QCOMPARE(shell->tabsHeight(), tabsH);
        QCOMPARE(shell->tabsLineHeight(), lineH);
        QCOMPARE(shell->navigator()->geometry(), QRect(0, 0, W, H - tabsH - lineH));
        const int grid = m().GRID_UNIT;
        // The phone's bar spans the full width, the tablet's is inset by two grid units on each
        // side. On the phone X the bar is also raised: at SCALE 1 and a height of 900 its top is
        // 900 - 150 - 20 = 730, while the navigator still ends at 900 - 150 - 1 = 749.
        const QRect bar = phone ? QRect(0, H - tabsH - (phoneX ? int(20 * s) : 0), W, tabsH)
                                : QRect(2 * grid, H - tabsH, W - 4 * grid, tabsH);
        QCOMPARE(shell->tabBar()->geometry(), bar);
        QCOMPARE(shell->tabBar()->gap(), phone ? 0.0 : TabBar().gap());
    }

    // The tab-change rules: from the screen shown, the tab chosen, in which mode, with which lead open, to
    // the screen shown afterwards, the tab selected, the prompt opened, and what was saved and validated.
    void tabRules_data()
    {
        // "shown" and "tab" are separate columns because a prompt may leave them apart: the
        // no-lead and no-edit prompts keep the previous screen but leave the editor tab selected,
        // while the validation and delete prompts put the selection back on the screen shown.
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<Lead>("lead");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<Save>("saved");
        QTest::addColumn<bool>("validated");

        // Entering the editor.
        QTest::newRow("no lead: no-lead prompt over home") << false << false << Lead::None << "home"
                                                           << "editor"
                                                           << "home"
                                                           << "editor"
                                                           << "NoLeadPopup" << Save::None << false;
        QTest::newRow("open lead: editor") << false << false << Lead::Open << "home"
                                           << "editor"
                                           << "editor"
                                           << "editor"
                                           << "" << Save::None << false;
        // Entering is not guarded by validation: the lead is invalid, yet the editor opens and the
        // validation count stays 0. The rule applies on leaving only.
        QTest::newRow("invalid lead: editor without validating")
            << false << false << Lead::Invalid << "overview"
            << "editor"
            << "editor"
            << "editor"
            << "" << Save::None << false;
        QTest::newRow("uploaded lead: no-edit prompt, previous screen stays")
            << false << false << Lead::XmlVerified << "home"
            << "editor"
            << "home"
            << "editor"
            << "NoEditPopup" << Save::None << false;
        // Leaving the editor.
        QTest::newRow("leaving a valid lead saves, validates, goes")
            << false << false << Lead::Open << "editor"
            << "home"
            << "home"
            << "home"
            << "" << Save::Status << true;
        QTest::newRow("leaving a valid lead for the overview") << false << false << Lead::Open << "editor"
                                                               << "overview"
                                                               << "overview"
                                                               << "overview"
                                                               << "" << Save::Status << true;
        // The save does not depend on the result of the validation: the lead and its status are
        // written even though the change of screen is refused, so the user's input is on disk
        // while the prompt is open.
        QTest::newRow("leaving an invalid lead: validation prompt, editor tab again")
            << false << false << Lead::Invalid << "editor"
            << "content"
            << "editor"
            << "editor"
            << "ValidationPopup" << Save::Status << true;
        // Neither end is the editor.
        QTest::newRow("between other screens nothing is saved")
            << false << false << Lead::Invalid << "overview"
            << "prefs"
            << "prefs"
            << "prefs"
            << "" << Save::None << false;
        QTest::newRow("no lead, home to content") << false << false << Lead::None << "home"
                                                  << "content"
                                                  << "content"
                                                  << "content"
                                                  << "" << Save::None << false;
        // Customer mode.
        QTest::newRow("customer: home from the editor asks to delete, selection back")
            << false << true << Lead::Invalid << "editor"
            << "home"
            << "editor"
            << "editor"
            << "CustomerModeDeleteLeadPopup" << Save::None << false;
        QTest::newRow("customer: home from content asks to delete, selection back")
            << false << true << Lead::Open << "content"
            << "home"
            << "content"
            << "content"
            << "CustomerModeDeleteLeadPopup" << Save::None << false;
        QTest::newRow("customer: home without a lead goes home") << false << true << Lead::None << "content"
                                                                 << "home"
                                                                 << "home"
                                                                 << "home"
                                                                 << "" << Save::None << false;
        // The same lead that is held back in normal mode may be left here, because customer mode
        // asks about the lead only on the way home. The row above for content shows the prompt,
        // this one the free passage.
        QTest::newRow("customer: leaving the editor neither saves nor validates")
            << false << true << Lead::Invalid << "editor"
            << "content"
            << "content"
            << "content"
            << "" << Save::None << false;
        QTest::newRow("customer: editor with an open invalid lead")
            << false << true << Lead::Invalid << "home"
            << "editor"
            << "editor"
            << "editor"
            << "" << Save::None << false;
        // The uploaded status counts in customer mode as well: the editor stays closed and the
        // no-edit prompt opens, just as in normal mode.
        QTest::newRow("customer: uploaded lead is not edited either")
            << false << true << Lead::XmlVerified << "home"
            << "editor"
            << "home"
            << "editor"
            << "NoEditPopup" << Save::None << false;
        // The phone writes the lead document only.
        QTest::newRow("phone: leaving a valid lead") << true << false << Lead::Open << "editor"
                                                     << "more"
                                                     << "more"
                                                     << "more"
                                                     << "" << Save::LeadFile << true;
        QTest::newRow("phone: leaving an invalid lead") << true << false << Lead::Invalid << "editor"
                                                        << "home"
                                                        << "editor"
                                                        << "editor"
                                                        << "ValidationPopup" << Save::LeadFile << true;
        QTest::newRow("phone: no lead") << true << false << Lead::None << "home"
                                        << "editor"
                                        << "home"
                                        << "editor"
                                        << "NoLeadPopup" << Save::None << false;
        QTest::newRow("phone: uploaded lead") << true << false << Lead::XmlVerified << "overview"
                                              << "editor"
                                              << "overview"
                                              << "editor"
                                              << "NoEditPopup" << Save::None << false;
    }
    // Runs one row in four steps: bring up mode, lead and start screen, put an unsaved marker into
    // the lead in memory, choose the tab, then compare screen, selection, prompt, saves and
    // validations with the row.
    void tabRules()
    {
        QFETCH(bool, phone);
        QFETCH(bool, customer);
        QFETCH(Lead, lead);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, shown);
        QFETCH(QString, tab);
        QFETCH(QString, prompt);
        QFETCH(Save, saved);
        QFETCH(bool, validated);

        m().customerMode = customer;
        openLead(lead);
        MainShell *shell = buildShell(phone);
        // The start screen is shown directly, not by its tab, so no rule runs on the way there and
        // the row sees only the effects of its own tab change.
        shell->showScreen(from);
        settle();
        QCOMPARE(shell->navigator()->activeScreenID(), from);
        QCOMPARE(selectedTab(), from);

        // What is in memory only: the marker reaches the file only through a save.
        if (m().hasOpenLead())
            Xml::setChildText(m().currentLead.node(), "unsaved", QStringLiteral("marker-1"));
        // Taken after the lead was created and the start screen shown, so any save made up to here
        // is left out of the comparison.
        const int savesBefore = statusSaves();
        int validations = 0;
        // Only an editor can report a validation. When the row starts on another screen nothing is
        // connected and the count stays 0, which is what such rows expect.
        if (auto *editor = qobject_cast<EditorBase *>(shell->navigator()->activeScreen()))
            connect(editor, &EditorBase::leadValidated, this, [&validations] { ++validations; });
        const int leadsBefore = m().leads->size();

        chooseTab(to);

        QCOMPARE(shell->navigator()->activeScreenID(), shown);
        QCOMPARE(selectedTab(), tab);
        QCOMPARE(popupClass(), prompt);
        // The marker was put into the document in memory only, so finding it in the file proves
        // that a save has run since. For the phone leaving a valid lead this is true while the
        // status count below stays unchanged, which together make up Save::LeadFile.
        const bool fileWritten = leadFileText().contains(QStringLiteral("marker-1"));
        QCOMPARE(fileWritten, saved != Save::None);
        QCOMPARE(statusSaves() > savesBefore, saved == Save::Status);
        QCOMPARE(validations > 0, validated);
        // No rule deletes or creates a lead by itself.
        QCOMPARE(m().leads->size(), leadsBefore);
    }

    // The prompt set the selection back (or left it on the editor tab): choosing the tab of the screen shown
    // only moves the selection, and runs no rule.
    void choosingTheShownScreensTab_afterAPrompt_onlyMovesTheSelection()
    {
        openLead(Lead::XmlVerified);
        MainShell *shell = buildShell(false);
        chooseTab(MainShell::EDITOR);
        auto *noEdit = popupOf<NoEditPopup>();
        QVERIFY(noEdit);
        QTest::mouseClick(noEdit->okButton(), Qt::LeftButton);
        settle();
        QCOMPARE(popupClass(), QString());
        QCOMPARE(shell->navigator()->activeScreenID(), MainShell::HOME);
        QCOMPARE(selectedTab(), MainShell::EDITOR);
        // The widget is kept to compare its address later: the same screen object must still be
        // shown, which a comparison of ids could not tell from a newly built home.
        QWidget *home = shell->navigator()->activeScreen();
        chooseTab(MainShell::HOME);
        QCOMPARE(selectedTab(), MainShell::HOME);
        QCOMPARE(shell->navigator()->activeScreen(), home);
        QCOMPARE(popupClass(), QString());
    }

    // The validation prompt's choices: stay, go on without a second save or validation, jump to a failure.
    void validationPrompt_choices_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tab");
        QTest::newRow("ok stays in the editor") << "ok"
                                                << "editor"
                                                << "editor";
        QTest::newRow("later shows the chosen screen with its tab") << "later"
                                                                    << "overview"
                                                                    << "overview";
        QTest::newRow("a failure row jumps to its page in the editor") << "row"
                                                                       << "editor"
                                                                       << "editor";
    }
    void validationPrompt_choices()
    {
        QFETCH(QString, choice);
        QFETCH(QString, shown);
        QFETCH(QString, tab);
        openLead(Lead::Invalid);
        MainShell *shell = buildShell(false);
        shell->showScreen(MainShell::EDITOR);
        settle();
        auto *editor = qobject_cast<EditorBase *>(shell->navigator()->activeScreen());
        QVERIFY(editor);
        // The pages may still be under construction when the editor is shown. The row case scrolls
        // between them, so the test waits until they are all there.
        QTRY_VERIFY(editor->pagesBuilt());
        int validations = 0;
        connect(editor, &EditorBase::leadValidated, this, [&validations] { ++validations; });
        chooseTab(MainShell::OVERVIEW);
        auto *popup = popupOf<ValidationPopup>();
        QVERIFY(popup);
        QCOMPARE(popup->errors().size(), 1);
        // Counted after the prompt has opened, so the save made on leaving the editor is already
        // included. Whatever the choice, it must not add another one.
        const int saves = statusSaves();
        QCOMPARE(validations, 1);
        if (choice == QLatin1String("ok")) {
            QTest::mouseClick(popup->okButton(), Qt::LeftButton);
        } else if (choice == QLatin1String("later")) {
            QTest::mouseClick(popup->laterButton(), Qt::LeftButton);
        } else {
            // The end page is shown; the failure sits on page 0.
            editor->container()->scrollToPage(1, 0);
            settle();
            QCOMPARE(editor->container()->pageIndex(), 1);
            // The end page validates whenever it becomes the current page; the prompt does not.
            validations = 1;
            popup->rowHandler(0);
        }
        settle();
        QCOMPARE(popupClass(), QString());
        QCOMPARE(shell->navigator()->activeScreenID(), shown);
        QCOMPARE(selectedTab(), tab);
        QCOMPARE(statusSaves(), saves);
        // The jump may be a scroll that takes some time, so the page is polled instead of read
        // once.
        if (choice == QLatin1String("row"))
            QTRY_COMPARE(editor->container()->pageIndex(), 0);
        // After "later" the navigator has moved on from the editor, so the editor is compared only
        // for the choices that stay in it.
        if (shown == MainShell::EDITOR) {
            QCOMPARE(shell->navigator()->activeScreen(), editor);
            QCOMPARE(validations, 1);
        }
    }

    // The no-lead prompt's choices run the shell's steps.
    void noLeadPrompt_choices_data()
    {
        QTest::addColumn<bool>("disaster");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("leads");
        QTest::addColumn<QString>("popup");
        QTest::newRow("new lead opens the editor on it") << false << "newLead"
                                                         << "editor"
                                                         << "editor" << 1 << "";
        QTest::newRow("new lead with lost login: recovery message, no lead")
            << true << "newLead"
            << "home"
            << "editor" << 0 << "ServicePopup";
        QTest::newRow("overview shows it with its tab") << false << "overview"
                                                        << "overview"
                                                        << "overview" << 0 << "";
    }
    void noLeadPrompt_choices()
    {
        QFETCH(bool, disaster);
        QFETCH(QString, choice);
        QFETCH(QString, shown);
        QFETCH(QString, tab);
        QFETCH(int, leads);
        QFETCH(QString, popup);
        // openLead(Lead::None) returns before it fills sheets and users, yet the prompt's new-lead
        // choice needs both, so they are set here.
        m().sheets->setItems({XmlElement::parse(sheet(false))});
        m().users->setItems({XmlElement::parse(QByteArray("<user username=\"anna\"/>"))});
        // With this flag set, creating a lead shows the recovery message instead: the list stays
        // empty, home stays on screen and the editor tab keeps the selection.
        m().disasterStruck = disaster;
        openLead(Lead::None);
        MainShell *shell = buildShell(false);
        chooseTab(MainShell::EDITOR);
        auto *prompt = popupOf<NoLeadPopup>();
        QVERIFY(prompt);
        QTest::mouseClick(choice == QLatin1String("newLead") ? prompt->newLeadButton()
                                                             : prompt->overviewButton(),
                          Qt::LeftButton);
        settle();
        QCOMPARE(shell->navigator()->activeScreenID(), shown);
        QCOMPARE(selectedTab(), tab);
        QCOMPARE(m().leads->size(), leads);
        QCOMPARE(popupClass(), popup);
        if (leads)
            QVERIFY(m().hasOpenLead());
    }

    // Customer mode: the delete choice deletes the open lead with its file and goes home; keep leaves both.
    void customerDeletePrompt_choices_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("delete") << true;
        QTest::newRow("keep") << false;
    }
    void customerDeletePrompt_choices()
    {
        QFETCH(bool, remove);
        m().customerMode = true;
        openLead(Lead::Open);
        // The path is read while the lead is still selected; after the delete choice there is no
        // list entry left to take it from.
        const QString file = StorageController::leadFilePath(m().leads->at(m().leadSelected()).fileURL);
        QVERIFY(QFile::exists(file));
        MainShell *shell = buildShell(false);
        shell->showScreen(MainShell::EDITOR);
        settle();
        chooseTab(MainShell::HOME);
        auto *prompt = popupOf<CustomerModeDeleteLeadPopup>();
        QVERIFY(prompt);
        // The prompt remembers the screen that was asked for, which is where the delete choice
        // then goes.
        QCOMPARE(prompt->screenId(), MainShell::HOME);
        QTest::mouseClick(remove ? prompt->deleteButton() : prompt->keepButton(), Qt::LeftButton);
        settle();
        QCOMPARE(QFile::exists(file), !remove);
        QCOMPARE(m().leads->size(), remove ? 0 : 1);
        QCOMPARE(m().hasOpenLead(), !remove);
        QCOMPARE(shell->navigator()->activeScreenID(), remove ? MainShell::HOME : MainShell::EDITOR);
        QCOMPARE(selectedTab(), remove ? MainShell::HOME : MainShell::EDITOR);
    }

    // Customer mode, no lead open, editor chosen: a lead at once, or the recovery message.
    void customerEditorWithoutLead_data()
    {
        QTest::addColumn<bool>("disaster");
        QTest::newRow("creates a lead and opens it") << false;
        QTest::newRow("lost login: recovery message, screen stays") << true;
    }
    void customerEditorWithoutLead()
    {
        QFETCH(bool, disaster);
        m().customerMode = true;
        m().disasterStruck = disaster;
        m().sheets->setItems({XmlElement::parse(sheet(false))});
        m().users->setItems({XmlElement::parse(QByteArray("<user username=\"anna\"/>"))});
        openLead(Lead::None);
        // Connected before the tab is chosen so that the signal cannot be missed. Exactly one
        // timer start is expected with a new lead and none when the recovery message comes up.
        QSignalSpy timerStart(&StorageController::getInstance(),
                              &StorageController::inactivityTimerStartRequested);
        MainShell *shell = buildShell(false);
        chooseTab(MainShell::EDITOR);
        QCOMPARE(m().leads->size(), disaster ? 0 : 1);
        QCOMPARE(shell->navigator()->activeScreenID(), disaster ? MainShell::HOME : MainShell::EDITOR);
        QCOMPARE(popupClass(), disaster ? QStringLiteral("ServicePopup") : QString());
        QCOMPARE(timerStart.count(), disaster ? 0 : 1);
    }

    // Screens shown by others select their tab and run no rule; screens without a tab leave the selection.
    void screensShownByOthers_selectTheirTabWithoutRules()
    {
        openLead(Lead::Invalid);
        MainShell *shell = buildShell(false);
        m().nav->show(MainShell::EDITOR);
        settle();
        QCOMPARE(selectedTab(), MainShell::EDITOR);
        int validations = 0;
        auto *editor = qobject_cast<EditorBase *>(shell->navigator()->activeScreen());
        QVERIFY(editor);
        connect(editor, &EditorBase::leadValidated, this, [&validations] { ++validations; });
        Xml::setChildText(m().currentLead.node(), "unsaved", QStringLiteral("marker-2"));
        // A screen without a tab over the editor (as the database search is).
        shell->navigator()->addScreen<StandInScreen>(QStringLiteral("dbSearch"));
        m().nav->show(QStringLiteral("dbSearch"));
        settle();
        QCOMPARE(selectedTab(), MainShell::EDITOR);
        m().nav->show(MainShell::OVERVIEW);
        settle();
        QCOMPARE(selectedTab(), MainShell::OVERVIEW);
        QCOMPARE(popupClass(), QString());
        QCOMPARE(validations, 0);
        QVERIFY(!leadFileText().contains(QStringLiteral("marker-2")));
    }

    // With the database search over the editor, another tab goes without saving or validating.
    void tabFromScreenOverTheEditor_isNotGuarded()
    {
        openLead(Lead::Invalid);
        MainShell *shell = buildShell(false);
        shell->navigator()->addScreen<StandInScreen>(QStringLiteral("dbSearch"));
        shell->showScreen(MainShell::EDITOR);
        settle();
        m().nav->show(QStringLiteral("dbSearch"));
        settle();
        const int saves = statusSaves();
        // The active screen is now the search, not the editor, so the rule for leaving the editor
        // does not apply: the lead is invalid, yet home opens with neither a prompt nor a save.
        chooseTab(MainShell::HOME);
        QCOMPARE(shell->navigator()->activeScreenID(), MainShell::HOME);
        QCOMPARE(popupClass(), QString());
        QCOMPARE(statusSaves(), saves);
    }

    // A screen id that is not registered: logged, nothing else changes, no crash.
    void showingAnUnregisteredId_isALoggedNoOp()
    {
        MainShell *shell = buildShell(false);
        QWidget *home = shell->navigator()->activeScreen();
        QVERIFY(home);
        // Emptied first, so that the message found below can only come from this call.
        TestEnv::clearLog();
        shell->showScreen(QStringLiteral("nowhere"));
        settle();
        QCOMPARE(shell->navigator()->activeScreen(), home);
        QCOMPARE(selectedTab(), MainShell::HOME);
        QVERIFY(TestEnv::logText().contains(QStringLiteral("no screen is registered under \"nowhere\"")));
    }

    // The recovery message: a status popup with the localised texts; lead list, open lead and screen stay.
    void disasterPopup_showsTheRecoveryMessageAndChangesNothing()
    {
        // Each text becomes its key in brackets, so the checks show which key the popup asked for,
        // independent of any translation.
        m().local = TestEnv::keyLocalization({QStringLiteral("error"), QStringLiteral("disasterMessage")});
        // The lead has to be created before the flag is set, since with the flag on a new lead is
        // refused.
        openLead(Lead::Open);
        m().disasterStruck = true;
        const LeadReference before = m().leads->at(0);
        MainShell *shell = buildShell(false);
        shell->newLead();
        settle();
        auto *popup = popupOf<ServicePopup>();
        QVERIFY(popup);
        QCOMPARE(popup->headline(), QStringLiteral("[error]"));
        QCOMPARE(popup->subline(), QStringLiteral("[disasterMessage]"));
        QVERIFY(popup->hasOkButton());
        QCOMPARE(m().leads->size(), 1);
        QVERIFY(m().leads->at(0) == before);
        QCOMPARE(m().leadSelected(), 0);
        QCOMPARE(shell->navigator()->activeScreenID(), MainShell::HOME);
        // Its OK takes it away, and it is disposed.
        QPointer<ServicePopup> guard = popup;
        popup->pressOk();
        settle();
        QVERIFY(!guard);
        // A second call shows it again.
        StorageController::getInstance().showDisasterPopup();
        settle();
        QVERIFY(popupOf<ServicePopup>());
    }

    // An editor leaving after another editor was built keeps the other one's relation rules in the model.
    void editorDisposal_keepsAnotherEditorsRelations()
    {
        // Field "src" is a dropdown whose relation names field "m" and the option "x". That gives
        // the editor one relation validator, kept under "src", and this single entry is followed
        // through the test.
        const QString lead = QStringLiteral(
            "<sheet><cat><name><lang lang=\"en-GB\" value=\"C\"/></name><page><name><lang lang=\"en-GB\" "
            "value=\"P\"/></name><group><col><field><id>src</id><type>Dropdown</"
            "type><mandatory_field_relation>"
            "<relation><field_id>m</field_id><options><option>x</option></options></relation>"
            "</mandatory_field_relation></field><field><id>m</id><type>TextInput</type><mandatory>standard"
            "</mandatory><name><lang lang=\"en-GB\" value=\"M\"/></name></field></col></group></page></cat>"
            "</sheet>");
        m().currentLead = XmlElement::parse(lead);
        LeadReference ref;
        ref.id = QStringLiteral("1");
        m().leads->setItems({ref});
        m().setLeadSelected(0);
        auto first = std::make_unique<Editor>();
        first->ensureInitialized();
        RelationValidator *firsts = m().relationValidatorsByID.value(QStringLiteral("src"));
        QVERIFY(firsts);
        // Parsed again, so that the two editors work on separate documents with the same field
        // ids.
        m().currentLead = XmlElement::parse(lead);
        auto second = std::make_unique<Editor>();
        second->ensureInitialized();
        RelationValidator *seconds = m().relationValidatorsByID.value(QStringLiteral("src"));
        // The first editor is still alive here, so two different addresses really mean two
        // validators and not one piece of memory used twice.
        QVERIFY(seconds && seconds != firsts);
        first->dispose();
        first.reset();
        QCOMPARE(m().relationValidatorsByID.value(QStringLiteral("src")), seconds);
        second->dispose();
        QVERIFY(!m().relationValidatorsByID.contains(QStringLiteral("src")));
    }

    // The tabs are page tabs named by their labels; the shell's controls all have names.
    void tabs_arePageTabsNamedByTheirLabels()
    {
        MainShell *shell = buildShell(false);
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(shell->tabBar());
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::PageTabList);
        for (int i = 0; i < shell->tabBar()->tabCount(); ++i) {
            ToggleButton *tab = shell->tabBar()->tabAt(i);
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(tab);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::PageTab);
            QCOMPARE(a->text(QAccessible::Name), shell->tabBar()->itemAt(i).label);
            QCOMPARE(a->state().selected, i == shell->tabBar()->selectedIndex());
        }
        // Pressing a tab through its accessible action chooses it.
        QAccessibleInterface *overview = QAccessible::queryAccessibleInterface(
            shell->tabBar()->tabAt(shell->tabIndexOf(MainShell::OVERVIEW)));
        // The press action must lead to the same result as a click, so the screen is checked and
        // not just the state of the tab.
        overview->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
        QCOMPARE(shell->navigator()->activeScreenID(), MainShell::OVERVIEW);

        // Collects the class names of all controls without a name before it fails, so one run
        // lists every one of them.
        QStringList unnamed;
        for (QWidget *w : shell->findChildren<QWidget *>()) {
            // The click bit is also part of the strong and wheel focus policies, so those widgets
            // are included; a widget reached by the Tab key alone is not. Buttons count whatever
            // their focus policy is.
            const bool interactive =
                (w->focusPolicy() & Qt::ClickFocus) || qobject_cast<QAbstractButton *>(w);
            // Visibility is asked relative to the shell, so a control on a hidden page is left out
            // whatever the state of the windows around the shell.
            if (!w->isVisibleTo(shell) || !interactive)
                continue;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            if (a && a->text(QAccessible::Name).isEmpty())
                unnamed << QString::fromLatin1(w->metaObject()->className());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u',')));
    }
};

// Creates the application object and runs the private slots. The moc file is included below
// because classes with Q_OBJECT are defined in this source file itself, and their generated code
// needs those definitions.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
