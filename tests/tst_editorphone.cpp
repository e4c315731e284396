// The phone editor over an open lead: the page tabs and category tabs following the pages, the jump to a far
// page tab, the page remembered in the lead, and the validation popup's jump to a failing page.
#include "Model.h"
#include "Theme.h"
#include "components/editor/SubTabBarPhone.h"
#include "components/pages/FormEndPagePhone.h"
#include "components/pages/FormPagePhone.h"
#include "components/popups/ValidationPopup.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/Header.h"
#include "kit/List.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "kit/TabBar.h"
#include "kit/ToggleButton.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "screens/EditorPhone.h"
#include "screens/MainScreenPhone.h"
#include "support/AppState.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <memory>

namespace {
// The text is inserted as it is, so callers have to pass text that is valid inside an XML
// attribute.
QString name(const QString &text)
{
    return QStringLiteral("<name><lang lang=\"en-GB\" value=\"%1\"/></name>").arg(text);
}

// One group with one column is enough here; pages 5 to 9 even leave the column empty.
QString page(const QString &title, const QString &fields = QString())
{
    return QStringLiteral("<page>%1<group><col>%2</col></group></page>").arg(name(title), fields);
}

// The id is used as the name too. Only the mandatory form can fail validation, which gives the
// tests exactly one failure to look for.
QString input(const QString &id, bool mandatory = false)
{
    return QStringLiteral("<field><id>%1</id><type>TextInput</type>%2%3</field>")
        .arg(id, name(id), mandatory ? QStringLiteral("<mandatory>standard</mandatory>") : QString());
}

// Ten pages in three categories, the middle one without pages; page 4 holds a mandatory input. Page
// indexes: "Contact" 0-2, "Empty" none, "Interest" 3-9; the end page is 10.
QString tenPages(const QString &extra = QString())
{
    // Pages 5 to 9 have no fields. They are there to make the page strip wider than the screen and
    // to offer far targets for a jump.
    QString interest;
    for (int i = 5; i <= 9; ++i)
        interest += page(QStringLiteral("Page %1").arg(i));
    // Contact alone has an icon name, so the tab tests see a category with an icon and categories
    // without one.
    return QStringLiteral("<sheet><name>Anna Example</name>") + extra + QStringLiteral("<cat>") +
           name("Contact") + QStringLiteral("<cat_icon_name>icon_lead_64</cat_icon_name>") +
           page("Page 0", input("a")) + page("Page 1", input("b")) + page("Page 2", input("c")) +
           QStringLiteral("</cat><cat>") + name("Empty") + QStringLiteral("</cat><cat>") + name("Interest") +
           page("Page 3", input("d")) + page("Page 4", input("m", true)) + interest +
           QStringLiteral("</cat></sheet>");
}

// Ten form pages take 0 to 9, so the end page's index equals their number.
constexpr int END_PAGE = 10;
// The category without pages keeps its place as 1, which puts Interest at 2 and the finish tab at
// 3.
constexpr int CAT_INTEREST = 2;
constexpr int CAT_FINISH = 3;
} // namespace

// The stage, theme and popup root last for the whole run, while each test builds its own editor on
// the stage. Most tests go through open(); the shell test lets the navigator build the editor
// instead and leaves the member empty.
class TstEditorPhone : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> stage;
    // The editor is a child of the stage, so this guarded pointer does not own it. It turns null
    // on deletion, which closeEditor() and the popup's jump callback both test for.
    QPointer<EditorPhone> editor;
    // The model gets a plain pointer to this object, so it is taken out of the model again in
    // cleanupTestCase().
    std::unique_ptr<Theme> theme;

    Model &m() { return Model::getInstance(); }
    // The page index as text, as it stands in the open lead. Tests wait on it because it changes
    // when the editor has handled an arrival, not just when the pages move.
    QString stored() { return Xml::childText(m().currentLead.node(), "selectedPageIndex"); }

    // The active pages in ascending order, with null entries skipped. The list is the current page
    // window.
    QList<int> built()
    {
        QList<int> out;
        for (int i = 0; i < editor->pages.size(); ++i)
            if (editor->pages[i] && editor->pages[i]->active)
                out << i;
        return out;
    }

    // The default height of 1600 keeps the editor below the large-screen limit. Sheet and list are
    // replaced as a whole, so nothing of an earlier lead remains and index 0 is the open one.
    void open(const QString &leadXml, QSize size = QSize(900, 1600))
    {
        m().currentLead = XmlElement::parse(leadXml);
        QVERIFY(m().currentLead);
        m().leads->clear();
        LeadReference ref;
        ref.id = QStringLiteral("1");
        // Differs from the sheet's own name, so the header test can tell which of the two is
        // shown.
        ref.name = QStringLiteral("Lead 7");
        ref.status = Model::LEAD_STATUS_LOCAL;
        m().leads->append(ref);
        m().setLeadSelected(0);
        reopen(size);
    }
    // A fresh editor on the open lead, as the navigator builds one each time "editor" is shown.
    void reopen(QSize size = QSize(900, 1600))
    {
        // The old editor goes first, so two editors are not registered on the same lead. The model
        // is left untouched, which is why the stored page survives.
        closeEditor();
        editor = new EditorPhone(stage.get());
        editor->setGeometry(QRect(QPoint(0, 0), size));
        editor->show();
        QTRY_VERIFY(editor->initialized);
    }
    // Can be called at any time: without an editor it does nothing. dispose() comes before the
    // deletion, and afterwards the guarded pointer is null, so a second call ends at the check.
    void closeEditor()
    {
        if (!editor)
            return;
        editor->dispose();
        delete editor;
    }
    // Lands on a page the way a finished swipe does: the container jumps, then reports the completed scroll.
    void land(int index)
    {
        // The duration of 0 leaves out the animation, so a row of calls moves page by page without
        // overlapping scrolls.
        editor->container()->scrollToPage(index, 0);
        QTRY_COMPARE(stored(), QString::number(index));
    }
    void tap(QWidget *w)
    {
        // A hidden control could not be tapped by a user, so it fails here instead of receiving
        // the click.
        QVERIFY(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m().init();
        m().initFolders();
        // The phone flag, stage size and dpi are set before the theme is built, so that it is
        // created for the phone's measures.
        m().isPhone = true;
        Runtime::getInstance().setStageSize(QSize(1242, 2688));
        Runtime::getInstance().setScreenDpi(458);
        theme = std::make_unique<Theme>(true);
        m().theme = theme.get();
        stage = std::make_unique<QWidget>();
        // Wide enough for the turned editor at 1600 by 900 and high enough for the upright one at
        // 900 by 1600.
        stage->resize(1600, 1600);
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        PopUpManager::setRoot(stage.get());
    }
    // Runs before each test, and phoneShell_popupRowJumpsToTheFailingPage() calls it once more
    // after it has reset the application state.
    void init()
    {
        m().local = TestEnv::keyLocalization({QStringLiteral("finish"), QStringLiteral("page"),
                                              QStringLiteral("ok"), QStringLiteral("later")});
    }
    void cleanup()
    {
        // A test that failed halfway can leave a popup open. Popups go before the editor, because
        // their callbacks may still refer to it.
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        closeEditor();
        // Deletions posted by the steps above are carried out now, so no widget of this test lives
        // on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void cleanupTestCase()
    {
        // The popup manager lets go of the stage before the stage is destroyed, and the model lets
        // go of the theme before the test object frees it.
        PopUpManager::setRoot(nullptr);
        stage.reset();
        m().theme = nullptr;
    }

    void opensOnFirstPage_withATabForEveryPage()
    {
        open(tenPages());
        QCOMPARE(editor->pages.size(), END_PAGE + 1);
        QVERIFY(qobject_cast<FormPagePhone *>(editor->pages[0].data()));
        QVERIFY(qobject_cast<FormEndPagePhone *>(editor->pages[END_PAGE].data()));
        QCOMPARE(editor->container()->pageIndex(), 0);
        QCOMPARE(built(), (QList<int>{0, 1}));
        QCOMPARE(editor->header->title(), QStringLiteral("Lead 7"));
        // Icon-only category tabs, the finish tab last; every page and the finish in one strip.
        QCOMPARE(editor->catTabs->count(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(editor->catTabs->itemAt(i).label, QString());
        QVERIFY(!editor->catTabs->itemAt(0).icon.isNone());
        QVERIFY2(editor->catTabs->itemAt(1).icon.isNone(), "a category without an icon name has no icon");
        QVERIFY(!editor->catTabs->itemAt(CAT_FINISH).icon.isNone());
        QCOMPARE(editor->subTabs->count(), END_PAGE + 1);
        QCOMPARE(editor->subTabs->itemAt(4).label, QStringLiteral("PAGE 4"));
        QCOMPARE(editor->subTabs->itemAt(END_PAGE).label, QStringLiteral("[FINISH]"));
        // The empty category borrows the first page of the one after it, so both 1 and 2 point to
        // page 3. The finish tab points to the end page, 10.
        const QList<int> firstPages{0, 3, 3, END_PAGE};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(editor->catNavData[i].firstPageIndex, firstPages[i]);
        // The way back from page to category: page 2 closes Contact and page 3 opens Interest, so
        // the empty category is nobody's.
        QCOMPARE(editor->pageNavData[2].catIndex, 0);
        QCOMPARE(editor->pageNavData[3].catIndex, CAT_INTEREST);
        QCOMPARE(editor->pageNavData[END_PAGE].catIndex, CAT_FINISH);
        // The strip is wider than the screen and holds the tabs in one row, overlapping by 8 units.
        SubTabBarPhone *bar = editor->subTabs;
        QVERIFY(bar->sizeHint().width() > editor->width());
        // Cut down to whole pixels before it is used. With a scale of 0.5 the overlap would be 4
        // pixels, so a first tab 200 pixels wide would put the second one at x = 196.
        const int overlap = int(8 * m().SCALE);
        QCOMPARE(bar->tabAt(1)->x(), bar->tabAt(0)->width() - overlap);
        QCOMPARE(bar->tabAt(1)->y(), bar->tabAt(0)->y());
        QCOMPARE(bar->tabAt(0)->height(), int(64 * m().SCALE));
    }

    // A phone stage is higher than 2048 pixels; its window still holds the neighbours.
    void tallPhoneStage_keepsTheNeighboursBuilt()
    {
        open(tenPages(), QSize(1242, 2688));
        // The tablet editor with this flag keeps the current page alone. Here the flag is set as
        // well, yet the neighbours have to stay.
        QVERIFY(editor->highRes);
        QCOMPARE(built(), (QList<int>{0, 1}));
        land(1);
        land(2);
        // Page 0 has left the window by now, so the older pages are still released as the user
        // moves on.
        QCOMPARE(built(), (QList<int>{1, 2, 3}));
    }

    // The end page is a valid stored page and has a neighbour on the left only, giving {9, 10}. A
    // missing index, text that is no number and 99 lead to page 0.
    void restoresTheStoredPage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("window");
        QTest::addColumn<int>("cat");
        QTest::newRow("left on page 5")
            << "<selectedPageIndex>5</selectedPageIndex>" << 5 << QList<int>{4, 5, 6} << CAT_INTEREST;
        QTest::newRow("left on the end page")
            << "<selectedPageIndex>10</selectedPageIndex>" << END_PAGE << QList<int>{9, 10} << CAT_FINISH;
        QTest::newRow("opened for the first time") << "" << 0 << QList<int>{0, 1} << 0;
        QTest::newRow("0") << "<selectedPageIndex>0</selectedPageIndex>" << 0 << QList<int>{0, 1} << 0;
        QTest::newRow("not a number")
            << "<selectedPageIndex>x</selectedPageIndex>" << 0 << QList<int>{0, 1} << 0;
        QTest::newRow("beyond the end page")
            << "<selectedPageIndex>99</selectedPageIndex>" << 0 << QList<int>{0, 1} << 0;
    }
    void restoresTheStoredPage()
    {
        QFETCH(QString, stored);
        QFETCH(int, page);
        QFETCH(QList<int>, window);
        QFETCH(int, cat);
        open(tenPages(stored));
        QTRY_COMPARE(built(), window);
        QCOMPARE(editor->container()->pageIndex(), page);
        // Pages are as wide as the editor, so page 5 at a width of 900 stands at 4500.
        QCOMPARE(editor->container()->horizontalScrollPosition(), qreal(page * editor->width()));
        // The strip lists the pages of all categories in one row, so tab index and page index are
        // the same number. On the tablet, page tabs start again in each category.
        QCOMPARE(editor->subTabs->selectedIndex(), page);
        QCOMPARE(editor->catTabs->selectedIndex(), cat);
    }

    // Leaving the editor and opening it again builds a new screen on the page shown last.
    void reopenedEditor_comesBackToTheLastPage()
    {
        open(tenPages());
        for (int i = 1; i <= 5; ++i)
            land(i);
        // The lead in memory is the one link between the two editors, so the page can only come
        // back from its stored index.
        reopen();
        QTRY_COMPARE(built(), (QList<int>{4, 5, 6}));
        QCOMPARE(editor->subTabs->selectedIndex(), 5);
    }

    // Page by page across the category border: the page tab follows every page, the category tab follows
    // when the pages cross into the next category, and the window moves along.
    void swipingMovesThePageTab_andTheCategoryFollows()
    {
        open(tenPages());
        QList<int> catChanges;
        // Connected after open(), so selections made while the editor was being built are not
        // counted.
        connect(editor->catTabs, &TabBar::changed, editor, [&](int i) { catChanges << i; });
        for (int i = 1; i <= 4; ++i) {
            land(i);
            QCOMPARE(editor->subTabs->selectedIndex(), i);
            // The border lies between page 2 and page 3: below 3 it is Contact, from 3 on
            // Interest.
            QCOMPARE(editor->catTabs->selectedIndex(), i < 3 ? 0 : CAT_INTEREST);
        }
        QCOMPARE(built(), (QList<int>{3, 4, 5}));
        // The category changed once, skipping the empty one, and no scroll went anywhere else.
        QCOMPARE(catChanges, QList<int>{CAT_INTEREST});
        // A tap on a category tab scrolls to its first page. If the selection that merely follows
        // a swipe did so too, the pages would slide back from 4 to 3 within this pause.
        QTest::qWait(100);
        QCOMPARE(editor->container()->pageIndex(), 4);
    }

    // A swipe by hand: the finger moves the pages, the page tab follows and takes nothing over.
    void dragToTheNextPage_selectsItsTab()
    {
        open(tenPages());
        PagingScrollContainer *c = editor->container();
        const int y = c->height() / 2;
        // Pressed 40 pixels from the right edge and released 40 from the left. At a width of 900
        // the finger goes from 860 to 40, nearly the whole page.
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(c->width() - 40, y));
        // Small timed steps of 40 pixels make this a real drag; one jump from press to release
        // would not move the pages along with the finger.
        for (int x = c->width() - 60; x >= 40; x -= 40)
            QTest::mouseMove(c, QPoint(x, y), 5);
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(40, y), 5);
        QTRY_COMPARE(stored(), QStringLiteral("1"));
        QCOMPARE(editor->subTabs->selectedIndex(), 1);
        // The position is waited for, as the pages may still be settling when the new index is
        // stored.
        QTRY_COMPARE(c->horizontalScrollPosition(), qreal(c->width()));
        QCOMPARE(built(), (QList<int>{0, 1, 2}));
    }

    // A far page tab: the pages go straight there, the tab selection never wanders off on the way, the
    // category follows and the strip centres the tab without passing its end.
    void farPageTab_jumpsThere_andCentresTheStrip()
    {
        open(tenPages());
        QList<int> subChanges;
        connect(editor->subTabs, &TabBar::changed, editor, [&](int i) { subChanges << i; });
        editor->subTabs->setSelectedIndex(9);
        QTRY_COMPARE(stored(), QStringLiteral("9"));
        // Exactly one change: the pages passed on the way to 9 must not select their own tabs in
        // between.
        QCOMPARE(subChanges, QList<int>{9});
        QCOMPARE(built(), (QList<int>{8, 9, 10}));
        QCOMPARE(editor->catTabs->selectedIndex(), CAT_INTEREST);
        SubTabBarPhone *bar = editor->subTabs;
        const int centre = bar->activeTabPos() + bar->activeTabWidth() / 2;
        // These two checks make sure that a move is due at all. With an expected position of 0, a
        // strip that stands still would pass.
        QVERIFY(centre > editor->width() / 2);
        // The tab is centred unless the strip would run past its end. For a strip of 2000, a
        // screen of 900 and a tab centre at 1700, 1700 - 450 = 1250 is cut to 2000 - 900 = 1100.
        const int expected = qMin(centre - editor->width() / 2, bar->sizeHint().width() - editor->width());
        QVERIFY(expected > 0);
        QTRY_COMPARE(editor->tabStrip->scrollPosition(), qreal(expected));

        // The finish tab at the end: the strip stops at its end.
        editor->subTabs->setSelectedIndex(END_PAGE);
        QTRY_COMPARE(stored(), QString::number(END_PAGE));
        QTRY_COMPARE(editor->tabStrip->scrollPosition(), editor->tabStrip->maxHorizontalScrollPosition());
        QCOMPARE(editor->catTabs->selectedIndex(), CAT_FINISH);

        // A tap on a tab near the start brings the strip back to its start.
        editor->subTabs->setSelectedIndex(1);
        QTRY_COMPARE(stored(), QStringLiteral("1"));
        // Tab 1 lies too near the start to be centred, so the position stops at 0 instead of going
        // negative.
        QTRY_COMPARE(editor->tabStrip->scrollPosition(), 0.0);
        QCOMPARE(editor->catTabs->selectedIndex(), 0);
    }

    // A tapped page tab on show: the same road as a chosen one.
    void tappedPageTab_scrollsToItsPage()
    {
        open(tenPages());
        // Goes through a mouse click, while the test before sets the index in code; both have to
        // end in the same scroll.
        tap(editor->subTabs->tabAt(2));
        QTRY_COMPARE(stored(), QStringLiteral("2"));
        QCOMPARE(editor->subTabs->selectedIndex(), 2);
        QCOMPARE(built(), (QList<int>{1, 2, 3}));
    }

    // The selected category can differ from the tapped one: tapping the empty category 1 ends on
    // page 3, which belongs to Interest, so tab 2 is selected in the end.
    void categoryTab_leadsToItsFirstPage_data()
    {
        QTest::addColumn<int>("cat");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("selectedCat");
        QTest::newRow("a category with pages") << CAT_INTEREST << 3 << CAT_INTEREST;
        QTest::newRow("a category without pages leads on to the next one") << 1 << 3 << CAT_INTEREST;
        QTest::newRow("the finish tab leads to the end page") << CAT_FINISH << END_PAGE << CAT_FINISH;
    }
    void categoryTab_leadsToItsFirstPage()
    {
        QFETCH(int, cat);
        QFETCH(int, page);
        QFETCH(int, selectedCat);
        open(tenPages());
        tap(editor->catTabs->tabAt(cat));
        QTRY_COMPARE(stored(), QString::number(page));
        QCOMPARE(editor->subTabs->selectedIndex(), page);
        QCOMPARE(editor->catTabs->selectedIndex(), selectedCat);
        // Page tab and category tab have both changed by now. The pause shows that neither change
        // starts another scroll away from the page.
        QTest::qWait(150);
        QCOMPARE(editor->container()->pageIndex(), page);
        if (page == END_PAGE) {
            // The end page validated the lead when it became the current page.
            auto *end = qobject_cast<FormEndPage *>(editor->pages[END_PAGE].data());
            QCOMPARE(end->results.size(), 1);
            QCOMPARE(end->results.first().sourcePageIndex, 4);
            QCOMPARE(m().leads->at(0).status, Model::LEAD_STATUS_INCOMPLETE);
        }
    }

    // A category tapped while the pages still move: the running scroll ends where it was going, and the
    // category's first page follows half a second after that.
    void categoryTapWhilePagesScroll_waitsForTheScroll()
    {
        open(tenPages());
        QElapsedTimer clock;
        // Both times start at -1 for "not yet", and each handler records its first event alone, so
        // later scrolls cannot overwrite them.
        qint64 landed = -1;
        qint64 followed = -1;
        connect(editor->container(), &ScrollContainer::scrollCompleted, editor, [&] {
            if (landed < 0)
                landed = clock.elapsed();
        });
        // The page tab changing to 3 marks the moment when the delayed jump begins.
        connect(editor->subTabs, &TabBar::changed, editor, [&](int i) {
            if (i == 3 && followed < 0)
                followed = clock.elapsed();
        });
        clock.start();
        editor->gotoPage(2);
        // Without a running scroll the tap would be handled at once and the test would say nothing
        // about waiting.
        QVERIFY(editor->container()->isScrolling());
        tap(editor->catTabs->tabAt(CAT_INTEREST));
        // The first scroll has to arrive at page 2 before page 3 is stored. If the tap had cut it
        // short, 2 would not be seen here.
        QTRY_COMPARE(stored(), QStringLiteral("2"));
        QTRY_COMPARE_WITH_TIMEOUT(stored(), QStringLiteral("3"), 5000);
        QVERIFY(landed >= 0 && followed >= 0);
        // 450 instead of 500 milliseconds leaves some room for timer tolerance, yet still rules
        // out an immediate jump.
        QVERIFY2(followed - landed >= 450, qPrintable(QString::number(followed - landed)));
        QCOMPARE(editor->catTabs->selectedIndex(), CAT_INTEREST);
    }

    // Each row gives the page to start on, the control to tap, the page expected afterwards and
    // the screen the popup should ask for; an empty name means it asks for none.
    void validationPopup_waysOut_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a failure on a far page jumps there") << 0 << "row" << 4 << "";
        QTest::newRow("a failure on the current page stays there") << 4 << "row" << 4 << "";
        QTest::newRow("ok keeps the page shown") << 1 << "ok" << 1 << "";
        QTest::newRow("later shows the chosen screen") << 1 << "later" << 1 << "overview";
    }
    void validationPopup_waysOut()
    {
        QFETCH(int, from);
        QFETCH(QString, action);
        QFETCH(int, page);
        QFETCH(QString, shown);
        open(tenPages());
        // Starting on page 0 needs no step, so the loop does not run then.
        for (int i = 1; i <= from; ++i)
            land(i);
        QString showed;
        // Validation covers the whole lead, so the failure on page 4 is found from whichever page
        // the test starts.
        const QList<ValidatorResult> errors = editor->validateLead();
        QCOMPARE(errors.size(), 1);
        QPointer<ValidationPopup> popup = new ValidationPopup(
            QStringLiteral("overview"), [&](const QString &id) { showed = id; }, errors,
            [e = editor](int index) {
                if (e)
                    e->gotoPage(index);
            });
        PopUpManager::addPopUp(popup, true, true);
        // The popup's content must exist and be laid out before a row's rectangle or a button's
        // centre can be used for a click.
        popup->ensureInitialized();
        QCoreApplication::processEvents();
        if (action == QLatin1String("row")) {
            List *list = popup->list();
            QTest::mouseClick(list, Qt::LeftButton, {}, list->itemRect(0).center());
        } else if (action == QLatin1String("ok")) {
            tap(popup->okButton());
        } else {
            tap(popup->laterButton());
        }
        QVERIFY(!PopUpManager::isPopUp(popup));
        QTRY_COMPARE(stored(), QString::number(page));
        // Where the expected page is also the starting page, the wait above succeeds at once. The
        // pause gives an unwanted jump the chance to show.
        QTest::qWait(150);
        QCOMPARE(editor->container()->pageIndex(), page);
        QCOMPARE(editor->subTabs->selectedIndex(), page);
        // The expected pages are 1 and 4, so a neighbour exists on both sides and the window has
        // three pages.
        QCOMPARE(built(), (QList<int>{page - 1, page, page + 1}));
        QCOMPARE(showed, shown);
        // The popup changes neither the lead nor its status.
        QCOMPARE(m().leads->at(0).status, Model::LEAD_STATUS_INCOMPLETE);
    }

    // The road through the phone shell: leaving the editor with a failing rule keeps the editor and shows
    // the popup, whose row takes the editor to the failing page.
    void phoneShell_popupRowJumpsToTheFailingPage()
    {
        QVERIFY(AppState::reset());
        // Called by hand because the reset just above comes after the regular call, and the shell
        // needs its texts.
        init();
        // Names home and editor alone; the shell is expected to add overview and prefs behind
        // them, as the tab list below shows.
        m().layout = XmlElement::parse(QByteArray(
            "<layout><page><type>home</type></page><page><type>editor</type><end_page/></page></layout>"));
        m().sheets->setItems({XmlElement::parse(tenPages().toUtf8())});
        m().users->setItems({XmlElement::parse(QByteArray("<user username=\"anna\"/>"))});
        QPointer<MainScreenPhone> shell = new MainScreenPhone(stage.get());
        shell->setGeometry(0, 0, 900, 1600);
        shell->show();
        shell->ensureInitialized();
        ScreenNavigator *nav = shell->navigator();
        QVERIFY(nav);
        // Screens change without an animation, so the active screen can be checked soon after a
        // tab is chosen.
        nav->setTransitionDuration(0);
        QCOMPARE(shell->tabScreens(), (QStringList{QStringLiteral("home"), QStringLiteral("editor"),
                                                   QStringLiteral("overview"), QStringLiteral("prefs")}));
        // The new lead comes from the ten-page sheet, and its mandatory input on page 4 is empty.
        // That is the failing rule which later holds the user back.
        StorageController::getInstance().createNewLead();
        QVERIFY(m().hasOpenLead());
        shell->tabBar()->setSelectedIndex(1);
        QTRY_COMPARE(nav->activeScreenID(), QStringLiteral("editor"));
        auto *phoneEditor = qobject_cast<EditorPhone *>(nav->activeScreen());
        QVERIFY(phoneEditor);
        QTRY_VERIFY(phoneEditor->initialized);

        // Tab 0 is home. The change is refused while the lead fails: the editor stays the active
        // screen and the tab bar goes back to 1.
        shell->tabBar()->setSelectedIndex(0);
        QTRY_VERIFY(!PopUpManager::popUps().isEmpty());
        auto *popup = qobject_cast<ValidationPopup *>(PopUpManager::popUps().last());
        QVERIFY(popup);
        QCOMPARE(nav->activeScreen(), phoneEditor);
        QCOMPARE(shell->tabBar()->selectedIndex(), 1);
        popup->ensureInitialized();
        QCoreApplication::processEvents();
        List *list = popup->list();
        QCOMPARE(list->itemCount(), 1);
        QTest::mouseClick(list, Qt::LeftButton, {}, list->itemRect(0).center());
        // The container reaches the page before the index is stored, so each is waited for on its
        // own.
        QTRY_COMPARE(phoneEditor->container()->pageIndex(), 4);
        QTRY_COMPARE(stored(), QStringLiteral("4"));
        QCOMPARE(phoneEditor->subTabs->selectedIndex(), 4);
        QCOMPARE(nav->activeScreen(), phoneEditor);
        // The shell is not covered by cleanup(), which knows the member editor alone, so it is
        // deleted here together with the editor inside it.
        delete shell;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void turningThePhone_keepsThePage()
    {
        open(tenPages());
        for (int i = 1; i <= 5; ++i)
            land(i);
        editor->resize(1600, 900);
        QTRY_COMPARE(editor->container()->width(), 1600);
        QCOMPARE(editor->container()->pageIndex(), 5);
        // The position follows the new page width: page 5 moves from 5 * 900 = 4500 to 5 * 1600 =
        // 8000. Left at 4500, the view would stand between pages 2 and 3.
        QCOMPARE(editor->container()->horizontalScrollPosition(), 5 * 1600.0);
        // A late reaction to the new size could still change page, window or stored index, so they
        // are checked after a pause.
        QTest::qWait(200);
        QCOMPARE(built(), (QList<int>{4, 5, 6}));
        QCOMPARE(stored(), QStringLiteral("5"));
        QCOMPARE(editor->subTabs->selectedIndex(), 5);
    }

    void sheetWithoutPages_hasOnlyTheEndPage_builtAtOnce()
    {
        open(QStringLiteral("<sheet><name>x</name><cat>") + name("Empty") + QStringLiteral("</cat></sheet>"));
        QCOMPARE(editor->pages.size(), 1);
        QVERIFY(qobject_cast<FormEndPagePhone *>(editor->pages[0].data()));
        QCOMPARE(built(), QList<int>{0});
        QCOMPARE(editor->subTabs->count(), 1);
        // No page follows the empty category, so its tab leads to the end page, which is page 0
        // here.
        QCOMPARE(editor->catNavData.first().firstPageIndex, 0);
    }

    // Every control can be found by assistive tools under its label, caption or title; the icon-only
    // category tabs go by their category's name.
    void everyControlHasAnAccessibleName()
    {
        open(tenPages());
        QStringList unnamed;
        for (QWidget *w : editor->findChildren<QWidget *>()) {
            // Taking focus on a click or being a button makes a widget count as a control; the
            // rest needs no name.
            const bool interactive =
                (w->focusPolicy() & Qt::ClickFocus) || qobject_cast<QAbstractButton *>(w);
            if (!w->isVisibleTo(editor) || !interactive)
                continue;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            // A widget without an accessible interface is passed over; one that has it must give a
            // name.
            if (a && a->text(QAccessible::Name).isEmpty())
                unnamed << QString::fromLatin1(w->metaObject()->className());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(','))));
        // The names keep the case of the sheet, while visible tab labels are in capitals. The
        // category tabs show no text, so this name is all a screen reader gets.
        const QStringList catNames{QStringLiteral("Contact"), QStringLiteral("Empty"),
                                   QStringLiteral("Interest"), QStringLiteral("[finish]")};
        for (int i = 0; i < 4; ++i) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(editor->catTabs->tabAt(i));
            QCOMPARE(a->text(QAccessible::Name), catNames[i]);
            // The role matters as much as the name: it tells assistive tools that the control
            // switches pages.
            QCOMPARE(a->role(), QAccessible::PageTab);
        }
        QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(editor->subTabs->tabAt(3));
        QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("PAGE 3"));
        QCOMPARE(tab->role(), QAccessible::PageTab);
    }
};

// Creates the application and runs the slots, with init() and cleanup() around each test and each
// data row.
QTEST_MAIN(TstEditorPhone)
#include "tst_editorphone.moc"
