/*
 * Drives pickers and auto-complete inputs the way a user would, with simulated clicks and
 * keystrokes, and checks selection, labels, signals and the pop-up layer. For each test init()
 * builds a fresh root widget, makes it the root of the pop-up layer and installs an emptied style
 * registry; cleanup() takes this apart in reverse, pop-ups first. Pickers are children of that
 * root, while their collections mostly sit on the test's stack and so die before the picker does.
 * Signal spies are created after the setup calls, so their counts cover just the steps under test.
 * The small picker subclasses record calls of the protected hooks.
 */
#include "kit/AutoComplete.h"
#include "kit/BottomDrawer.h"
#include "kit/BottomDrawerPopUpContentManager.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/CalloutPopUpContentManager.h"
#include "kit/CenteredPanelPopUpContentManager.h"
#include "kit/DefaultListItemRenderer.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/PickerList.h"
#include "kit/PopUpManager.h"
#include "kit/StyleRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// The order matters: tests address these rows by index, for example 2 for Oberursel and 3 for
// Bonn. The names are also chosen for filtering: "ber" starts Berlin and Bern but sits inside
// Oberursel, which tells a prefix match from a substring match.
QList<QVariant> cities()
{
    return {QStringLiteral("Berlin"), QStringLiteral("Bern"), QStringLiteral("Oberursel"),
            QStringLiteral("Bonn"), QStringLiteral("Hamburg")};
}

// The tests read `value` alone, through the label field or the label function; `lid` just makes
// the item a record with more than one key.
QVariant record(const QString &value, const QString &lid)
{
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("lid"), lid}};
}

// Clicks whatever childAt() finds on top at `p`, so a pop-up lying over the screen takes the tap
// as it would from a finger. childAt() gives null where no visible child lies, which fails the
// check. A failed QVERIFY leaves this helper and marks the test failed, but the calling test runs
// on.
void tapAt(QWidget *root, QPoint p)
{
    QWidget *target = root->childAt(p);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(root, p));
}

// Taps the row of `index` of a list on show.
void tapRow(QWidget *root, List *list, int index)
{
    // Row geometry means something just for a list on show, and a row without an area cannot be
    // hit, so both are checked before the centre is mapped from list to root coordinates.
    QVERIFY(list->isVisible());
    const QRect r = list->itemRect(index);
    QVERIFY(!r.isEmpty());
    tapAt(root, list->mapTo(root, r.center()));
}

// Reads the labels from the row widgets rather than from the data, so it shows what the list
// really displays. The cast is unchecked: use it just for lists whose rows are
// DefaultListItemRenderer.
QStringList rowLabels(List *list)
{
    QStringList out;
    for (ListItemRenderer *r : list->itemRenderers())
        out.append(static_cast<DefaultListItemRenderer *>(r)->label());
    return out;
}

// Serves as a column type in data-driven tests, which is why it is declared as a metatype below
// the namespace.
enum class ManagerKind
{
    Callout,
    Drawer,
    Panel
};

// Returns a new manager without a parent; the callers hand it straight to
// setPopUpContentManager(). The drawer and the panel get a duration of 0 so that tests do not have
// to sit through a transition.
PopUpContentManager *makeManager(ManagerKind kind)
{
    switch (kind) {
    case ManagerKind::Drawer: {
        auto *m = new BottomDrawerPopUpContentManager();
        m->setDuration(0);
        return m;
    }
    case ManagerKind::Panel: {
        auto *m = new CenteredPanelPopUpContentManager();
        m->setDuration(0);
        // Narrower than the 480 pixel root, so the panel fits with room at both sides.
        m->setPanelWidth(300);
        return m;
    }
    case ManagerKind::Callout:
        break;
    }
    // The Callout case breaks out of the switch to end here, so the function returns a manager on
    // every path.
    return new CalloutPopUpContentManager();
}

// Pickers built the way the app's pickers extend this one.
class TitledPicker : public PickerList
{
public:
    // Read again at each opening, so a new value set while the picker is closed shows up the next
    // time it opens.
    QString title;
    // Counts runs of the opening hook, which lets a test prove that a second openList() on an open
    // picker does not run it again.
    int openings = 0;

protected:
    void popUpOpening() override
    {
        ++openings;
        setPopUpTitle(title);
    }
};

// Wraps the list in a larger pop-up content: a line edit above, the picker's own list below. The
// members keep hold of the parts so the test can compare them with what the picker reports.
class SearchPicker : public PickerList
{
public:
    // Both pointers are guarded because the content widget owns these children; they turn null if
    // the content is deleted.
    QPointer<QWidget> band;
    QPointer<List> subList;
    int closings = 0;
    // Records whether a panel manager was already in place when the content was built. It stays
    // false if the content is created before the theme has set the manager.
    bool builtForPanel = false;

protected:
    QWidget *createPopUpContent() override
    {
        // qobject_cast yields null for another kind of manager and for none at all, so both cases
        // give false.
        builtForPanel = qobject_cast<CenteredPanelPopUpContentManager *>(popUpContentManager());
        auto *group = new QWidget();
        auto *layout = new QVBoxLayout(group);
        layout->setContentsMargins(0, 0, 0, 0);
        band = new QLineEdit(group);
        // The list has to come from createList(): the picker then reports it from list(), fills it
        // and reacts to taps on its rows. Adding it to the layout makes it a child of the group,
        // which ties its lifetime to the content.
        subList = createList();
        layout->addWidget(band);
        layout->addWidget(subList);
        return group;
    }
    void popUpClosed() override { ++closings; }
};

} // namespace

// Lets addColumn() and QFETCH carry the enum in a QVariant. The macro specialises a Qt template,
// so it has to stand outside any namespace.
Q_DECLARE_METATYPE(ManagerKind)

class TestKitPickers : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_root;
    // Plays the app's screen behind the pop-ups and covers the root from y 300 down to 640. The
    // root owns it, so the pointer is valid between init() and cleanup() only.
    QPushButton *m_screen = nullptr;
    // Current during each test; a test adds its own styles here before it creates the widgets they
    // apply to.
    StyleRegistry m_registry;

    // A picker on the screen over `data`, closed.
    PickerList *addPicker(ListCollectionBase *data, PickerList *picker = nullptr)
    {
        // A test that needs a subclass passes its own instance; either way the picker becomes a
        // child of the root and is deleted with it. The collection is not taken over: the caller
        // keeps it.
        if (!picker)
            picker = new PickerList();
        picker->setParent(m_root.get());
        picker->setGeometry(20, 20, 200, 40);
        picker->setDataProvider(data);
        // setParent() hides a widget, so it must be shown again explicitly.
        picker->show();
        return picker;
    }

private slots:
    void initTestCase()
    {
        // Sends QStandardPaths to test locations, so a run cannot touch the user's real settings
        // or data.
        QStandardPaths::setTestModeEnabled(true);
        // Tests compare plain pixel numbers, such as a list top of 100 or a padding of 8, which
        // hold at a scale of 1.
        Kit::setScale(1.0);
    }
    void init()
    {
        // The registry object lives as long as the test class. Without clearing it, a default set
        // by one test, such as the panel manager for PickerList, would also style the pickers of
        // the next.
        m_registry.clear();
        StyleRegistry::setCurrent(&m_registry);
        m_root = std::make_unique<QWidget>();
        m_root->resize(480, 640);
        m_screen = new QPushButton(QStringLiteral("screen"), m_root.get());
        m_screen->setGeometry(0, 300, 480, 340);
        PopUpManager::setRoot(m_root.get());
        // The factory is static and would outlive a test that set one, so each test starts with an
        // empty one.
        BottomDrawerPopUpContentManager::setButtonFactory({});
        m_root->show();
        // Waits for the window to be on screen, since the tests go on to check isVisible() and to
        // send clicks.
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
    }
    void cleanup()
    {
        // Has to come before the root is reset, while the pop-ups and the layer they sit on still
        // exist.
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        m_root.reset();
        StyleRegistry::setCurrent(nullptr);
        QCoreApplication::processEvents();
        // processEvents() does not deliver the events behind deleteLater(). Sending them here,
        // with null meaning all receivers, keeps late deletions from running into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- picker: selection and label ---------------------------------------------------------------------

    void selection_programmaticChangeEmitsOnceAndOutOfRangeSelectsNothing()
    {
        // Follows the count through four calls: index 2 is a change (1), index 2 again is none, 99
        // turns into -1 and is a change (2), and -1 on top of -1 is none.
        VariantListCollection data;
        data.setItems(cities());
        PickerList *p = addPicker(&data);
        p->setPrompt(QStringLiteral("Please choose"));
        // Giving the picker rows selects the first one, with no call to setSelectedIndex().
        QCOMPARE(p->selectedIndex(), 0);
        QSignalSpy changed(p, &PickerList::changed);

        p->setSelectedIndex(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(p->selectedItem(), QVariant(QStringLiteral("Oberursel")));
        QCOMPARE(p->button()->label(), QStringLiteral("Oberursel"));

        p->setSelectedIndex(2);
        QCOMPARE(changed.count(), 1);

        p->setSelectedIndex(99);
        QCOMPARE(p->selectedIndex(), -1);
        QCOMPARE(changed.count(), 2);
        // With nothing selected the item is an invalid QVariant, not an empty string.
        QVERIFY(!p->selectedItem().isValid());
        QCOMPARE(p->button()->label(), QStringLiteral("Please choose"));

        p->setSelectedIndex(-1);
        QCOMPARE(changed.count(), 2);
    }

    // The body selects index 1 in each case, so `expected` is the label of the second item.
    void buttonLabel_followsLabelFieldOrFunction_promptWhileNothingSelected_data()
    {
        QTest::addColumn<QList<QVariant>>("items");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("useFunction");
        QTest::addColumn<QString>("expected");
        // An empty field name means that setLabelField() is not called and the item's own text is
        // the label.
        QTest::newRow("plain texts") << cities() << QString() << false << QStringLiteral("Bern");
        QTest::newRow("label field of records")
            << QList<QVariant>{record(QStringLiteral("Please choose"), QString()),
                               record(QStringLiteral("Munich"), QStringLiteral("7"))}
            << QStringLiteral("value") << false << QStringLiteral("Munich");
        // Both are set here: the field alone would give "de", the function gives "Language: de".
        QTest::newRow("label function wins over the field")
            << QList<QVariant>{record(QStringLiteral("x"), QStringLiteral("1")),
                               record(QStringLiteral("de"), QStringLiteral("2"))}
            << QStringLiteral("value") << true << QStringLiteral("Language: de");
    }
    void buttonLabel_followsLabelFieldOrFunction_promptWhileNothingSelected()
    {
        QFETCH(QList<QVariant>, items);
        QFETCH(QString, field);
        QFETCH(bool, useFunction);
        QFETCH(QString, expected);
        VariantListCollection data;
        data.setItems(items);
        PickerList *p = addPicker(&data);
        p->setPrompt(QStringLiteral("Choose"));
        if (!field.isEmpty())
            p->setLabelField(field);
        if (useFunction)
            p->setLabelFunction([](const QVariant &item) {
                return QStringLiteral("Language: ") + item.toMap().value(QStringLiteral("value")).toString();
            });
        // Index 0 is selected as soon as the rows are set, so the selection has to be dropped
        // first to see the prompt.
        p->setSelectedIndex(-1);
        QCOMPARE(p->button()->label(), QStringLiteral("Choose"));
        p->setSelectedIndex(1);
        QCOMPARE(p->button()->label(), expected);
        // The rows of the pop-up list label their items the same way.
        p->openList();
        QVERIFY(p->isOpen());
        // value(1) gives an empty string when there are fewer than two rows, so a missing row
        // fails the comparison instead of asserting.
        QCOMPARE(rowLabels(p->list()).value(1), expected);
    }

    // The running count is the thread through this test: swapping the collection makes 1,
    // selecting index 1 makes 2, new rows make 3, new rows again 4, and the empty collection 5.
    void replacingRows_selectsFirstRowAndCountsAsChange()
    {
        VariantListCollection first;
        first.setItems(cities());
        VariantListCollection second;
        second.setItems({QStringLiteral("Paris"), QStringLiteral("Lyon")});
        VariantListCollection empty;
        PickerList *p = addPicker(&first);
        p->setPrompt(QStringLiteral("Choose"));
        QSignalSpy changed(p, &PickerList::changed);

        // Index 0 before and after: still a change.
        p->setDataProvider(&second);
        QCOMPARE(p->selectedIndex(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(p->button()->label(), QStringLiteral("Paris"));

        p->setSelectedIndex(1);
        // The selection was at index 1 and falls back to 0 although the new rows also have an
        // index 1: replaced rows are not matched against the old selection.
        second.setItems({QStringLiteral("Nice"), QStringLiteral("Lille"), QStringLiteral("Metz")});
        QCOMPARE(p->selectedIndex(), 0);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(p->button()->label(), QStringLiteral("Nice"));
        // New rows in the same collection while the first row is selected: a change all the same.
        second.setItems({QStringLiteral("Brest"), QStringLiteral("Metz")});
        QCOMPARE(p->selectedIndex(), 0);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(p->button()->label(), QStringLiteral("Brest"));

        // Setting the collection that is already in place is no replacement, so the selection
        // stays and nothing is emitted.
        p->setDataProvider(&second);
        QCOMPARE(changed.count(), 4);

        // There is no first row to select, so the index becomes -1 and the prompt returns.
        p->setDataProvider(&empty);
        QCOMPARE(p->selectedIndex(), -1);
        QCOMPARE(changed.count(), 5);
        QCOMPARE(p->button()->label(), QStringLiteral("Choose"));

        // The pop-up list shows the new rows with the picker's selection.
        p->setDataProvider(&first);
        p->openList();
        QCOMPARE(p->list()->dataProvider(), &first);
        QCOMPARE(p->list()->selectedIndex(), 0);
        // Rows replaced while the list is open: the list shows the picker's new selection.
        first.setItems({QStringLiteral("Graz"), QStringLiteral("Linz")});
        QCOMPARE(p->list()->selectedIndex(), 0);
        QCOMPARE(rowLabels(p->list()), (QStringList{QStringLiteral("Graz"), QStringLiteral("Linz")}));
    }

    // Unlike a full replacement, single edits keep the selection on its item. The list stays open
    // throughout, so its selection has to move together with the picker's.
    void dataChanges_moveOrDropTheSelection()
    {
        VariantListCollection data;
        data.setItems(cities());
        PickerList *p = addPicker(&data);
        p->setPrompt(QStringLiteral("Choose"));
        p->setSelectedIndex(2);
        p->openList();
        QSignalSpy changed(p, &PickerList::changed);

        // A row inserted above pushes Oberursel from index 2 to 3. The item is the same, but the
        // new index counts as a change.
        data.insert(0, QStringLiteral("Aachen"));
        QCOMPARE(p->selectedIndex(), 3);
        QCOMPARE(p->selectedItem(), QVariant(QStringLiteral("Oberursel")));
        QCOMPARE(p->list()->selectedIndex(), 3);
        QCOMPARE(changed.count(), 1);

        // A row added below the selected one leaves its index alone and emits nothing.
        data.append(QStringLiteral("Zwickau"));
        QCOMPARE(p->selectedIndex(), 3);
        QCOMPARE(changed.count(), 1);

        // The index stays at 3, but the selected item is a different one now, so this is a change
        // and the button takes the new label.
        data.replace(3, QStringLiteral("Oberursel (Taunus)"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(p->button()->label(), QStringLiteral("Oberursel (Taunus)"));

        // Removing the selected row selects nothing; the row that moves up to index 3 does not
        // inherit the selection.
        data.removeAt(3);
        QCOMPARE(p->selectedIndex(), -1);
        QCOMPARE(p->list()->selectedIndex(), -1);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(p->button()->label(), QStringLiteral("Choose"));
    }

    void destroyedCollection_countsAsNone()
    {
        // Held on the heap so that it can be destroyed in the middle of the test, while the picker
        // still refers to it.
        auto data = std::make_unique<VariantListCollection>();
        data->setItems(cities());
        PickerList *p = addPicker(data.get());
        p->setSelectedIndex(1);
        QSignalSpy changed(p, &PickerList::changed);
        // The picker has to notice the destruction by itself: nobody calls
        // setDataProvider(nullptr) first. Dropping index 1 to -1 is the single change.
        data.reset();
        QCOMPARE(p->selectedIndex(), -1);
        QCOMPARE(p->itemCount(), 0);
        QCOMPARE(changed.count(), 1);
    }

    // ---- picker: pop-up ----------------------------------------------------------------------------------

    void eachManager_tapOnRowSelectsClosesAndGivesContentBack_data()
    {
        QTest::addColumn<ManagerKind>("kind");
        QTest::newRow("callout") << ManagerKind::Callout;
        QTest::newRow("bottom drawer") << ManagerKind::Drawer;
        QTest::newRow("centred panel") << ManagerKind::Panel;
    }
    // Runs one full cycle per manager: open by tap, choose, close, get the content back, then open
    // and close once more. The outcome must not depend on which manager presents the list.
    void eachManager_tapOnRowSelectsClosesAndGivesContentBack()
    {
        QFETCH(ManagerKind, kind);
        VariantListCollection data;
        data.setItems(cities());
        PickerList *p = addPicker(&data);
        p->setPopUpContentManager(makeManager(kind));
        p->setSelectedIndex(0);
        QSignalSpy changed(p, &PickerList::changed);
        QSignalSpy opened(p, &PickerList::opened);
        QSignalSpy closed(p, &PickerList::closed);

        // A tap on the button opens the list on the pop-up layer.
        QTest::mouseClick(p->button(), Qt::LeftButton);
        QVERIFY(p->isOpen());
        QCOMPARE(opened.count(), 1);
        List *list = p->list();
        QVERIFY(PopUpManager::isInPopUp(list));
        QVERIFY(list->isVisible());
        QCOMPARE(list->selectedIndex(), 0);

        tapRow(m_root.get(), list, 3);
        QCOMPARE(p->selectedIndex(), 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(p->button()->label(), QStringLiteral("Bonn"));
        // The signal may already have arrived during the tap. wait() looks for a further emission,
        // so calling it then would time out and fail.
        if (closed.isEmpty())
            QVERIFY(closed.wait(1000));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!p->isOpen());
        // Polls, because the pop-up may leave the layer later than the closed() signal.
        QTRY_COMPARE(PopUpManager::popUpCount(), 0);
        // The content comes back to the picker, hidden, and serves the next opening.
        QCOMPARE(p->popUpContent()->parentWidget(), p);
        QVERIFY(!list->isVisible());
        p->openList();
        QVERIFY(p->isOpen());
        // The very same List object is reused, so `list` remains valid across openings.
        QCOMPARE(p->list(), list);
        QCOMPARE(p->list()->selectedIndex(), 3);
        p->closeList();
        QTRY_VERIFY(!p->isOpen());
        QCOMPARE(closed.count(), 2);
        // Still 1 from the tap: showing row 3 as selected in the reopened list and closing it
        // again are not changes.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(p->popUpContent()->parentWidget(), p);
    }

    // Choosing the current row still counts as a decision, so the list closes, but index 1 over
    // index 1 emits nothing.
    void tapOnSelectedRow_closesWithoutChange()
    {
        VariantListCollection data;
        data.setItems(cities());
        PickerList *p = addPicker(&data);
        p->setSelectedIndex(1);
        QSignalSpy changed(p, &PickerList::changed);
        p->openList();
        tapRow(m_root.get(), p->list(), 1);
        QVERIFY(!p->isOpen());
        QCOMPARE(changed.count(), 0);
    }

    void disabledPicker_doesNotOpen_andItsOpenListIgnoresTaps()
    {
        VariantListCollection data;
        data.setItems(cities());
        PickerList *p = addPicker(&data);
        // Both ways in are tried while disabled, the button and a direct openList(); neither may
        // put anything on the pop-up layer.
        p->setEnabled(false);
        QTest::mouseClick(p->button(), Qt::LeftButton);
        QVERIFY(!p->isOpen());
        p->openList();
        QVERIFY(!p->isOpen());
        QCOMPARE(PopUpManager::popUpCount(), 0);

        p->setEnabled(true);
        p->openList();
        QVERIFY(p->isOpen());
        QSignalSpy changed(p, &PickerList::changed);
        // Disabling does not close a list that is already open. The tap on row 2 must leave the
        // list's own selection at 0 as well, or list and picker would disagree.
        p->setEnabled(false);
        tapRow(m_root.get(), p->list(), 2);
        QVERIFY(p->isOpen());
        QCOMPARE(p->selectedIndex(), 0);
        QCOMPARE(p->list()->selectedIndex(), 0);
        QCOMPARE(changed.count(), 0);
    }

    void openingHook_setsTheTitleEachTimeAndDrawerShowsIt()
    {
        VariantListCollection data;
        data.setItems(cities());
        // The root takes ownership through addPicker(); the typed pointer is kept to reach `title`
        // and `openings`.
        auto *p = new TitledPicker();
        addPicker(&data, p);
        p->setPopUpContentManager(makeManager(ManagerKind::Drawer));
        p->setPrompt(QStringLiteral("Choose"));
        p->title = QStringLiteral("City");
        p->openList();
        // The cast holds because the test itself installed the drawer manager above. The same
        // manager serves both openings, so `m` is used again further down.
        auto *m = static_cast<BottomDrawerPopUpContentManager *>(p->popUpContentManager());
        QVERIFY(m->drawer());
        QCOMPARE(m->drawer()->title(), QStringLiteral("City"));
        // Opening an open picker does nothing.
        p->openList();
        QCOMPARE(p->openings, 1);
        p->closeList();
        QTRY_VERIFY(!p->isOpen());

        // Changed while closed; the picker learns of it when the hook runs at the next opening,
        // which makes the count 2.
        p->title = QStringLiteral("Town");
        p->openList();
        QCOMPARE(p->openings, 2);
        QCOMPARE(m->drawer()->title(), QStringLiteral("Town"));
    }

    void subclassContent_opensAroundTheListAndRowTapsStillChoose()
    {
        VariantListCollection data;
        data.setItems(cities());
        // The theme gives the picker its manager; the content is built knowing it.
        m_registry.setDefault(QStringLiteral("PickerList"), [](QWidget *w) {
            // Registered under the base class name, yet it has to reach the SearchPicker too. It
            // must be in place before the picker is initialised.
            static_cast<PickerList *>(w)->setPopUpContentManager(makeManager(ManagerKind::Panel));
        });
        auto *p = new SearchPicker();
        addPicker(&data, p);
        // Forces theme and content to be set up now, without opening, so the order of the two can
        // be checked through `builtForPanel`.
        p->ensureInitialized();
        QVERIFY(p->builtForPanel);
        p->openList();
        QVERIFY(p->isOpen());
        // Proves that the picker works with the list nested in the group, not with another one of
        // its own.
        QCOMPARE(p->list(), p->subList.data());
        QVERIFY(p->band && p->band->isVisible());
        QVERIFY(PopUpManager::isInPopUp(p->band));
        QCOMPARE(p->subList->dataProvider(), &data);
        tapRow(m_root.get(), p->subList, 4);
        QCOMPARE(p->selectedIndex(), 4);
        QTRY_VERIFY(!p->isOpen());
        QCOMPARE(p->closings, 1);
        QCOMPARE(p->popUpContent()->parentWidget(), p);
    }

    void popUpList_carriesStyleNamesAndListPropertiesWinOverItsStyle()
    {
        // Logs which style functions ran. They capture it by reference and tell the button, the
        // list and the rows apart by the text they add.
        QStringList styled;
        m_registry.add(QStringLiteral("List"), PickerList::LIST_STYLE_NAME, [&](QWidget *w) {
            styled << QStringLiteral("list");
            auto *l = static_cast<List *>(w);
            l->setPadding(2);
            l->setItemRendererStyleName(QStringLiteral("theme-row"));
        });
        // Registered for rows named "renderer-picker", a name nobody uses until later in the test,
        // so "row" in the log means the picker's row style has arrived.
        m_registry.add(QStringLiteral("DefaultListItemRenderer"), QStringLiteral("renderer-picker"),
                       [&](QWidget *) { styled << QStringLiteral("row"); });
        m_registry.add(QStringLiteral("Button"), QStringLiteral("button-picker"),
                       [&](QWidget *) { styled << QStringLiteral("button"); });

        VariantListCollection data;
        data.setItems(cities());
        auto *p = new PickerList();
        p->setButtonStyleName(QStringLiteral("button-picker"));
        // Competes with the theme's padding of 2 on the same list; 8 must win because the picker's
        // list properties apply over the style.
        p->setListInitializer([](List *l) { l->setPadding(8); });
        addPicker(&data, p);
        // Polls because the button may be styled after the picker has been shown.
        QTRY_VERIFY(styled.contains(QStringLiteral("button")));
        QVERIFY(p->button()->hasStyleName(QStringLiteral("button-picker")));
        p->openList();
        List *list = p->list();
        QVERIFY(list->hasStyleName(PickerList::LIST_STYLE_NAME));
        QCOMPARE(list->paddingTop(), 8.0);
        // The picker has not named a row style yet, so the one from the theme stands.
        QCOMPARE(list->itemRendererStyleName(), QStringLiteral("theme-row"));
        QVERIFY(!styled.contains(QStringLiteral("row")));
        p->closeList();

        // A row style given to the picker wins over the list's own.
        p->setItemRendererStyleName(QStringLiteral("renderer-picker"));
        p->openList();
        QCOMPARE(list->itemRendererStyleName(), QStringLiteral("renderer-picker"));
        // Guards the next line, since first() on an empty list asserts.
        QVERIFY(!list->itemRenderers().isEmpty());
        QVERIFY(list->itemRenderers().first()->hasStyleName(QStringLiteral("renderer-picker")));
        QVERIFY(styled.contains(QStringLiteral("row")));
    }

    void openList_scrollsToTheSelectedRow()
    {
        VariantListCollection data;
        QList<QVariant> many;
        for (int i = 0; i < 60; ++i)
            many.append(QStringLiteral("Row %1").arg(i));
        data.setItems(many);
        PickerList *p = addPicker(&data);
        // Caps the height so that the 60 rows need scrolling.
        p->setListInitializer([](List *l) { l->setMaxHeight(200); });
        p->setSelectedIndex(45);
        p->openList();
        List *list = p->list();
        QVERIFY(list->height() <= 200);
        const QRect row = list->itemRect(45);
        // The row's rectangle is in list coordinates and rect() is the list's visible area, so
        // this holds just when row 45 lies wholly in view.
        QVERIFY(list->rect().contains(row));
    }

    void replacingTheManagerWhileOpen_closesAtOnceAndDeletingThePickerTakesThePopUpAlong()
    {
        VariantListCollection data;
        data.setItems(cities());
        PickerList *p = addPicker(&data);
        p->openList();
        // A guarded pointer, to see the replaced manager being deleted.
        QPointer<PopUpContentManager> callout = p->popUpContentManager();
        QSignalSpy closed(p, &PickerList::closed);
        p->setPopUpContentManager(makeManager(ManagerKind::Drawer));
        // Checked without waiting: the swap has to close the list, emit closed() and delete the
        // old manager before it returns. The layer alone gets time to empty.
        QCOMPARE(closed.count(), 1);
        QVERIFY(callout.isNull());
        QVERIFY(!p->isOpen());
        QCOMPARE(p->popUpContent()->parentWidget(), p);
        QTRY_COMPARE(PopUpManager::popUpCount(), 0);

        p->openList();
        QVERIFY(p->isOpen());
        QPointer<List> list = p->list();
        // The picker goes while its content sits on the pop-up layer, outside its own child tree,
        // so the content has to be removed along with it.
        delete p;
        // No event loop runs here, so deletions put off with deleteLater() are carried out by hand
        // before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(list.isNull());
        QCOMPARE(PopUpManager::popUpCount(), 0);
    }

    void listFactoryChange_rebuildsTheContentOnceClosed()
    {
        VariantListCollection data;
        data.setItems(cities());
        PickerList *p = addPicker(&data);
        int made = 0;
        p->openList();
        QPointer<List> before = p->list();
        // Set while the list is open: replacing the content now would pull it from under the user,
        // so the old list stays until closing.
        p->setListFactory([&made] {
            ++made;
            return new List();
        });
        QCOMPARE(p->list(), before.data());
        p->closeList();
        // The rebuild happens within closeList(), and the factory is asked exactly once.
        QCOMPARE(made, 1);
        // `before` becomes null if the old list has been deleted; the comparison then shows that a
        // list exists again.
        QVERIFY(p->list() != before.data());
        QCOMPARE(p->list()->dataProvider(), &data);
        p->openList();
        tapRow(m_root.get(), p->list(), 2);
        QCOMPARE(p->selectedIndex(), 2);
    }

    // ---- auto-complete -----------------------------------------------------------------------------------

    void autoComplete_suggestionsAppearBelowAndFollowEachKeystroke()
    {
        auto *input = new AutoComplete(m_root.get());
        input->setGeometry(40, 60, 300, 40);
        input->setSource(AutoComplete::localSource({QStringLiteral("Berlin"), QStringLiteral("Bern"),
                                                    QStringLiteral("Bonn"), QStringLiteral("Oberursel")}));
        input->show();
        m_root->activateWindow();
        // Keyboard focus takes effect in an active window, and the keystrokes below depend on it.
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        input->setFocus();
        // Focus given to the input has to pass on to its inner editor, which receives the keys.
        QVERIFY(input->editor()->hasFocus());

        // One letter is below the default minimum length, the second reaches it.
        QTest::keyClicks(input->editor(), QStringLiteral("b"));
        QVERIFY(!input->isListOpen());
        QTest::keyClicks(input->editor(), QStringLiteral("e"));
        QVERIFY(input->isListOpen());
        // Typed "be" matches Berlin and Bern regardless of case but not Oberursel, which merely
        // contains it: a local source matches from the start of the text.
        QCOMPARE(input->suggestions(), (QStringList{QStringLiteral("Berlin"), QStringLiteral("Bern")}));
        List *list = input->suggestionList();
        QVERIFY(!PopUpManager::isModalPopUp(list));
        // The input starts at y 60 and is 40 high, so the list begins at 100, with the input's
        // left edge and width.
        QCOMPARE(list->geometry().topLeft(), QPoint(40, 100));
        QCOMPARE(list->width(), 300);
        QCOMPARE(rowLabels(list), (QStringList{QStringLiteral("Berlin"), QStringLiteral("Bern")}));
        // Both rows fit into the list's height, so a short list needs no scrolling.
        QVERIFY(list->itemRect(1).bottom() < list->height());

        QTest::keyClicks(input->editor(), QStringLiteral("rl"));
        QCOMPARE(input->suggestions(), QStringList{QStringLiteral("Berlin")});
        // The text goes from "berl" to "berlx", which matches nothing, and back with one
        // Backspace. Three more leave "b", below the minimum length again.
        QTest::keyClicks(input->editor(), QStringLiteral("x"));
        QVERIFY(!input->isListOpen());
        QTest::keyClick(input->editor(), Qt::Key_Backspace);
        QVERIFY(input->isListOpen());
        QTest::keyClick(input->editor(), Qt::Key_Backspace);
        QTest::keyClick(input->editor(), Qt::Key_Backspace);
        QTest::keyClick(input->editor(), Qt::Key_Backspace);
        QCOMPARE(input->text(), QStringLiteral("b"));
        QVERIFY(!input->isListOpen());

        // A text set from outside opens nothing.
        input->clearFocus();
        // "Ber" would bring two suggestions if it were typed.
        input->setText(QStringLiteral("Ber"));
        QVERIFY(!input->isListOpen());
    }

    // The window goes away while the suggestions are open: the focus leaves, the list closes, and nothing may
    // touch the window's focus chain while Qt takes it apart.
    void autoComplete_openListSurvivesItsWindowClosing()
    {
        // A window of its own, apart from the test's root, so that it can be destroyed while the
        // test goes on.
        auto window = std::make_unique<QWidget>();
        window->resize(400, 400);
        auto *input = new AutoComplete(window.get());
        input->setGeometry(20, 20, 300, 40);
        input->setSource(AutoComplete::localSource({QStringLiteral("Berlin"), QStringLiteral("Bern")}));
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        input->setFocus();
        QTest::keyClicks(input->editor(), QStringLiteral("Be"));
        QVERIFY(input->isListOpen());
        QPointer<List> list = input->suggestionList();
        window.reset();
        // Checked right after the reset, with no events processed in between: the list may not
        // linger on the pop-up layer.
        QVERIFY(!list);
        QCOMPARE(PopUpManager::popUpCount(), 0);
    }

    // Closed the ordinary way, the list goes back to its input once the event is over.
    void autoComplete_closedListReturnsToItsInput()
    {
        auto *input = new AutoComplete(m_root.get());
        input->setGeometry(40, 60, 300, 40);
        input->setSource(AutoComplete::localSource({QStringLiteral("Berlin"), QStringLiteral("Bern")}));
        input->show();
        m_root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        input->setFocus();
        QTest::keyClicks(input->editor(), QStringLiteral("Be"));
        QVERIFY(input->isListOpen());
        QTest::keyClick(input->editor(), Qt::Key_Escape);
        QVERIFY(!input->isListOpen());
        // Right after Escape the list is closed but may not have moved back yet, hence the
        // polling.
        QTRY_COMPARE(input->suggestionList()->parentWidget(), input);
        QVERIFY(input->suggestionList()->isHidden());
        // Escape dismisses the current suggestions, not the feature: the next keystroke opens the
        // list again.
        QTest::keyClicks(input->editor(), QStringLiteral("r"));
        QVERIFY(input->isListOpen());
    }

    void autoComplete_tapOnSuggestionSetsTextEmitsAndCloses()
    {
        auto *input = new AutoComplete(m_root.get());
        input->setGeometry(40, 60, 300, 40);
        input->setSuggestionRendererStyleName(QStringLiteral("renderer-auto-complete"));
        input->setSource(AutoComplete::localSource({QStringLiteral("Berlin"), QStringLiteral("Bern")}));
        input->show();
        m_root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        input->setFocus();
        QSignalSpy changed(input, &TextInput::changed);
        QTest::keyClicks(input->editor(), QStringLiteral("Be"));
        // One signal per keystroke, so "Be" makes 2. The pick below adds the third and the
        // Backspace the fourth.
        QCOMPARE(changed.count(), 2);
        List *list = input->suggestionList();
        QVERIFY(list->itemRendererAt(1)->hasStyleName(QStringLiteral("renderer-auto-complete")));

        tapRow(m_root.get(), list, 1);
        QCOMPARE(input->text(), QStringLiteral("Bern"));
        QCOMPARE(changed.count(), 3);
        QVERIFY(!input->isListOpen());
        QCOMPARE(PopUpManager::popUpCount(), 0);
        // The tap on the row must not take the focus from the editor, or the user could not type
        // on.
        QVERIFY(input->editor()->hasFocus());

        // Typing on overwrites the picked text and suggests again.
        QTest::keyClick(input->editor(), Qt::Key_Backspace);
        QCOMPARE(input->text(), QStringLiteral("Ber"));
        QVERIFY(input->isListOpen());
        QCOMPARE(changed.count(), 4);
    }

    // The body treats its last branch as "disabled", so a new row here needs a branch of its own
    // there.
    void autoComplete_listClosesOn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("focus out") << QStringLiteral("focus out");
        QTest::newRow("touch outside") << QStringLiteral("touch outside");
        QTest::newRow("hidden") << QStringLiteral("hidden");
        QTest::newRow("disabled") << QStringLiteral("disabled");
    }
    void autoComplete_listClosesOn()
    {
        QFETCH(QString, how);
        auto *input = new AutoComplete(m_root.get());
        input->setGeometry(40, 60, 300, 40);
        input->setSource(AutoComplete::localSource({QStringLiteral("Berlin"), QStringLiteral("Bern")}));
        input->show();
        m_root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        input->setFocus();
        QTest::keyClicks(input->editor(), QStringLiteral("Ber"));
        QVERIFY(input->isListOpen());
        // Used by the outside touch, to show that the button behind the list was really clicked.
        QSignalSpy screenClicked(m_screen, &QPushButton::clicked);

        if (how == QLatin1String("escape")) {
            QTest::keyClick(input->editor(), Qt::Key_Escape);
        } else if (how == QLatin1String("focus out")) {
            m_screen->setFocusPolicy(Qt::StrongFocus);
            m_screen->setFocus();
        } else if (how == QLatin1String("touch outside")) {
            // The list is not modal: the touch also reaches the screen.
            tapAt(m_root.get(), {400, 500});
            QCOMPARE(screenClicked.count(), 1);
        } else if (how == QLatin1String("hidden")) {
            input->hide();
        } else {
            input->setEnabled(false);
        }
        // Checked at once for each way of closing. What was typed has to survive, as none of them
        // picks a suggestion.
        QVERIFY(!input->isListOpen());
        QCOMPARE(PopUpManager::popUpCount(), 0);
        QCOMPARE(input->text(), QStringLiteral("Ber"));
    }

    void autoComplete_collectionSourceFilteredByFunctionFollowsTheCollection()
    {
        VariantListCollection options;
        options.setItems(cities());
        auto *input = new AutoComplete(m_root.get());
        input->setGeometry(40, 60, 300, 40);
        // Raises the threshold, so "be" opens nothing and "ber" does.
        input->setMinimumAutoCompleteLength(3);
        // Replaces the match from the start by a search anywhere in the item, which is why
        // Oberursel is among the suggestions this time.
        input->setSource(&options, [](const QString &item, const QString &typed) {
            return item.contains(typed, Qt::CaseInsensitive);
        });
        input->show();
        m_root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        input->setFocus();
        QTest::keyClicks(input->editor(), QStringLiteral("be"));
        QVERIFY(!input->isListOpen());
        QTest::keyClicks(input->editor(), QStringLiteral("r"));
        QCOMPARE(input->suggestions(), (QStringList{QStringLiteral("Berlin"), QStringLiteral("Bern"),
                                                    QStringLiteral("Oberursel")}));
        // The open list follows its collection without another keystroke, and the new match comes
        // last, as in the collection.
        options.append(QStringLiteral("Bergamo"));
        QCOMPARE(input->suggestions().last(), QStringLiteral("Bergamo"));
        // No row contains "ber" any more, so the list closes by itself.
        options.setItems({QStringLiteral("Paris")});
        QVERIFY(!input->isListOpen());
    }

    void autoComplete_listStaysWithinTheStage()
    {
        QStringList many;
        for (int i = 0; i < 50; ++i)
            many.append(QStringLiteral("Option %1").arg(i));
        auto *input = new AutoComplete(m_root.get());
        // Placed low on purpose: from the input's bottom edge at 540 to the end of the 640 high
        // root just 100 pixels remain for 50 matching options.
        input->setGeometry(40, 500, 300, 40);
        input->setSource(AutoComplete::localSource(many));
        input->show();
        m_root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        input->setFocus();
        QTest::keyClicks(input->editor(), QStringLiteral("Op"));
        QVERIFY(input->isListOpen());
        const QRect r = input->suggestionList()->geometry();
        QCOMPARE(r.top(), 540);
        // QRect::bottom() is the last row of pixels inside, one less than top plus height, so 1 is
        // added to get the edge.
        QCOMPARE(r.bottom() + 1, 640);
    }
};

// Creates the application object and runs the private slots as tests. The include after it is
// needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestKitPickers)
#include "tst_kit_pickers.moc"
