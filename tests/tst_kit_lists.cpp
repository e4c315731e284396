/*
 * Feeds item collections into List, SpinnerList and DateTimeSpinner, then changes the data, calls
 * setters or sends synthetic mouse and wheel events, and checks the rows, selection, scroll
 * position and signal counts that result. Many tests set the scroll duration to 0 and read the
 * outcome right after the action, so the widgets have to react without waiting for the event loop.
 * Signal spies are usually created after the setup, which keeps the setup's own signals out of the
 * counts. The current StyleRegistry is shared by the whole process, so a test that installs its
 * own clears it again at its end.
 */
#include "kit/DateTimeSpinner.h"
#include "kit/DefaultListItemRenderer.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/ListItemRenderer.h"
#include "kit/SpinnerList.h"
#include "kit/StyleRegistry.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

namespace {

// Numbering starts at 0, so a label names the index its item had at first. Tests use this to tell
// which item a row shows after inserts, removals or scrolling. A count of 0 gives an empty
// collection.
QList<QVariant> labels(int n, const QString &prefix = QStringLiteral("Item "))
{
    QList<QVariant> items;
    for (int i = 0; i < n; ++i)
        items.append(prefix + QString::number(i));
    return items;
}

// Reads only the rows that exist at the moment, which in a long list is the part on show. The
// unchecked cast needs a list with the default renderer; it must not be used with HeightRow.
QStringList shownLabels(const List &list)
{
    QStringList out;
    for (ListItemRenderer *r : list.itemRenderers())
        out.append(static_cast<DefaultListItemRenderer *>(r)->label());
    return out;
}

// A row whose height is its item (an int), to check variable row heights.
class HeightRow : public ListItemRenderer
{
public:
    // The width of 50 is only a wish: the list gives its rows its own width, as the geometry
    // checks show.
    QSize sizeHint() const override { return QSize(50, data().toInt()); }
};

// A fixed-size list on show, as screens hold one.
struct ShownList
{
    // Members are destroyed in reverse order, so the collection goes first, while the list, a
    // child of the host, is still alive. The list therefore has to let go of a dying data
    // provider, and it must not be deleted here.
    QWidget host;
    List *list;
    VariantListCollection data;
    explicit ShownList(int rows, QSize size = QSize(300, 200))
    {
        list = new List(&host);
        // With no animation a scroll is finished when the call returns, so positions can be
        // compared at once.
        list->setScrollDuration(0);
        data.setItems(labels(rows));
        list->setDataProvider(&data);
        // There is no layout in the host, so the list keeps this size however many rows it gets.
        list->setGeometry(QRect(QPoint(0, 0), size));
        host.resize(size);
        host.show();
    }
};

// A negative angle scrolls towards the end of the list, and 120 is one notch of an ordinary wheel.
// The pixel delta is left empty, so the widget has to work from the angle. sendEvent delivers
// directly, and the effect is there when this returns.
void wheel(QWidget *w, int angle)
{
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// The points are in the coordinates of the widget that receives the events. Moving up, to a
// smaller y, scrolls towards later items.
void drag(QWidget *w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // Two steps: past the drag threshold, then to the end point.
    QTest::mouseMove(w, from + (to - from) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

} // namespace

class TestKitLists : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The scale of 1 keeps the pixel numbers in the expectations
    // valid, clearing the registry makes sure no style alters the rows, and test mode points the
    // standard paths at separate test locations.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Kit::setScale(1.0);
        StyleRegistry::setCurrent(nullptr);
    }

    // ---- List: data ----

    void collectionChanges_showAtOnceWithoutRefresh()
    {
        // No events are processed between a change and its check, so the rows must already be
        // updated when the collection's method returns.
        ShownList s(3);
        QCOMPARE(shownLabels(*s.list), QStringList({"Item 0", "Item 1", "Item 2"}));
        s.data.append(QStringLiteral("New last"));
        QCOMPARE(shownLabels(*s.list), QStringList({"Item 0", "Item 1", "Item 2", "New last"}));
        s.data.insert(0, QStringLiteral("New first"));
        QCOMPARE(shownLabels(*s.list), QStringList({"New first", "Item 0", "Item 1", "Item 2", "New last"}));
        // After the insert at the front, index 2 holds "Item 1", which is why that label
        // disappears and "Item 2" stays.
        s.data.removeAt(2);
        QCOMPARE(shownLabels(*s.list), QStringList({"New first", "Item 0", "Item 2", "New last"}));
        s.data.replace(1, QStringLiteral("Replaced"));
        QCOMPARE(shownLabels(*s.list), QStringList({"New first", "Replaced", "Item 2", "New last"}));
        // Rows know their position after the shifts, and sit one below the other.
        const QList<ListItemRenderer *> rows = s.list->itemRenderers();
        // A row kept across an insert or removal must take its new index, or a tap on it would
        // report the wrong item. The position check finds holes and overlaps left by the shift.
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i]->index(), i);
            QCOMPARE(rows[i]->owner(), s.list);
            if (i > 0)
                QCOMPARE(rows[i]->geometry().top(), rows[i - 1]->geometry().bottom() + 1);
        }
        s.data.clear();
        QVERIFY(s.list->itemRenderers().isEmpty());
    }

    void destroyedCollection_leavesAnEmptyList()
    {
        ShownList s(0);
        // Allocated on the heap so that the test can destroy it while the list still uses it. It
        // replaces the collection built into ShownList.
        auto *data = new VariantListCollection;
        data->setItems(labels(4));
        s.list->setDataProvider(data);
        s.list->setSelectedIndex(1);
        // Created after the selection was made, so the single change counted below is the
        // selection going from 1 to -1 when the data disappears.
        QSignalSpy changed(s.list, &List::changed);
        delete data;
        QCOMPARE(s.list->dataProvider(), nullptr);
        QCOMPARE(s.list->itemCount(), 0);
        QVERIFY(s.list->itemRenderers().isEmpty());
        QCOMPARE(s.list->selectedIndex(), -1);
        QCOMPARE(changed.count(), 1);
    }

    // ---- List: size ----

    void naturalHeight_growsWithRowsUpToMaxHeightThenScrolls()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *list = new List;
        VariantListCollection data;
        list->setDataProvider(&data);
        list->setPaddings(5, 0, 7, 0);
        layout->addWidget(list);
        // The stretch takes the spare height of the 1000 pixel host. Without it the layout could
        // hand that height to the list, and its natural height would not show.
        layout->addStretch(1);
        host.resize(300, 1000);
        host.show();
        data.append(QStringLiteral("one"));
        // The new row changes the list's size hint, which the layout normally applies later
        // through the event loop; activate() does it now.
        layout->activate();
        // Measured instead of written down, since the height depends on the font in use. The later
        // expectations are multiples of it.
        const int rowHeight = list->itemRect(0).height();
        QVERIFY(rowHeight > 0);
        QCOMPARE(list->height(), 5 + rowHeight + 7);
        data.append(QStringLiteral("two"));
        layout->activate();
        QCOMPARE(list->height(), 5 + 2 * rowHeight + 7);
        QCOMPARE(list->maxScrollPosition(), 0.0);

        // Two entries plus the six added below make eight rows. The content is then 5 + 8 rows + 7
        // high, the view 5 + 3 rows, and so the scroll range is 5 rows + 7: both paddings belong
        // to the scrolled content.
        list->setMaxHeight(5 + 3 * rowHeight);
        for (int i = 0; i < 6; ++i)
            data.append(QStringLiteral("more"));
        layout->activate();
        QCOMPARE(list->height(), 5 + 3 * rowHeight);
        QCOMPARE(list->maxScrollPosition(), qreal(5 + 8 * rowHeight + 7 - list->height()));
    }

    void requestedRowCount_setsNaturalHeightOfThatManyRows()
    {
        ShownList s(10);
        const int rowHeight = s.list->itemRect(0).height();
        // Gaps lie between rows only, so six rows have five of them. All ten entries are present
        // here, and the hint still covers just the requested six.
        s.list->setGap(3);
        s.list->setRequestedRowCount(6);
        QCOMPARE(s.list->sizeHint().height(), 6 * rowHeight + 5 * 3);
        // Fewer entries than requested: the missing rows count as typical rows.
        s.data.setItems(labels(2));
        QCOMPARE(s.list->sizeHint().height(), 6 * rowHeight + 5 * 3);
    }

    void variableRowHeights_comeFromEachRowsOwnSize()
    {
        ShownList s(0, QSize(100, 1000));
        // Set before any data arrives, so the rows are created as HeightRow. The list is 1000 high
        // to keep all four on show.
        s.list->setItemRendererFactory([] { return new HeightRow; });
        s.list->setGap(2);
        s.data.setItems({30, 10, 55, 5});
        const QList<ListItemRenderer *> rows = s.list->itemRenderers();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0]->geometry(), QRect(0, 0, 100, 30));
        // Each row starts after the previous one plus the gap: 30 + 2 = 32, then 32 + 10 + 2 = 44,
        // then 44 + 55 + 2 = 101.
        QCOMPARE(rows[1]->geometry(), QRect(0, 32, 100, 10));
        QCOMPARE(rows[2]->geometry(), QRect(0, 44, 100, 55));
        QCOMPARE(rows[3]->geometry(), QRect(0, 101, 100, 5));
        QCOMPARE(s.list->sizeHint().height(), 30 + 10 + 55 + 5 + 3 * 2);
        // Growing row 1 from 10 to 40 must push the rows below it down; the last one moves from
        // 101 to 131. Measured heights kept from before would leave it overlapped.
        s.data.replace(1, 40);
        QCOMPARE(s.list->itemRenderers()[3]->geometry().top(), 30 + 40 + 55 + 3 * 2);
    }

    // ---- List: virtualisation ----

    void manyEntries_createOnlyTheRowsOnShow()
    {
        ShownList s(500, QSize(300, 200));
        const int rowHeight = s.list->itemRect(0).height();
        const int onShow = s.list->itemRenderers().size();
        // Besides the rows that fit completely, one may be cut at the top and one at the bottom.
        // With rows of 40, for example, that allows 200 / 40 + 2 = 7 of the 500.
        QVERIFY(onShow <= 200 / rowHeight + 2);
        // A jump across the whole list: none of the rows shown before remain in view, so they have
        // to be given new items or be replaced.
        s.list->setScrollPosition(s.list->maxScrollPosition());
        QCOMPARE(shownLabels(*s.list).last(), QStringLiteral("Item 499"));
        s.list->scrollToIndex(250);
        QVERIFY(shownLabels(*s.list).contains(QStringLiteral("Item 250")));
        // Rows are recycled: scrolling through all entries built no more than a screenful (and one spare).
        QVERIFY(s.list->findChildren<ListItemRenderer *>().size() <= 2 * onShow + 2);
    }

    // ---- List: selection ----

    void selection_changedFiresForEveryChange_data()
    {
        // An action is a verb with an optional index. -1 stands for no selection, and "changes" is
        // the exact number of changed signals the action may cause.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<int>("changes");
        QTest::newRow("programmatic") << "select 3" << -1 << 3 << 1;
        QTest::newRow("same index again") << "select 2" << 2 << 2 << 0;
        // An index beyond the end clears the selection; it is neither ignored nor moved to the
        // last item.
        QTest::newRow("out of range") << "select 99" << 2 << -1 << 1;
        QTest::newRow("tap") << "tap 1" << -1 << 1 << 1;
        QTest::newRow("tap selected row") << "tap 1" << 1 << 1 << 0;
        QTest::newRow("selected removed") << "remove 2" << 2 << -1 << 1;
        // The same item stays selected, but its index drops from 2 to 1, and that counts as a
        // change. Listeners that keep the index would otherwise point at a different item.
        QTest::newRow("removed before selected") << "remove 0" << 2 << 1 << 1;
        QTest::newRow("removed after selected") << "remove 3" << 2 << 2 << 0;
        QTest::newRow("inserted before selected") << "insert 1" << 2 << 3 << 1;
        // The index stays the same but the item behind it is new, so the signal must fire for
        // listeners that use selectedItem().
        QTest::newRow("selected replaced") << "replace 2" << 2 << 2 << 1;
        QTest::newRow("other replaced") << "replace 0" << 2 << 2 << 0;
        // New contents clear the selection even when the labels are equal to the old ones, as they
        // are here.
        QTest::newRow("reset") << "reset" << 2 << -1 << 1;
        QTest::newRow("made unselectable") << "unselectable" << 2 << -1 << 1;
    }

    void selection_changedFiresForEveryChange()
    {
        QFETCH(QString, action);
        QFETCH(int, selectedBefore);
        QFETCH(int, selectedAfter);
        QFETCH(int, changes);
        ShownList s(5);
        s.list->setSelectedIndex(selectedBefore);
        QSignalSpy changed(s.list, &List::changed);
        // "select 99" splits into the verb and the number 99. Actions without a number get 0,
        // which their branches do not use.
        const QStringList parts = action.split(QLatin1Char(' '));
        const int n = parts.size() > 1 ? parts[1].toInt() : 0;
        if (parts[0] == QLatin1String("select"))
            s.list->setSelectedIndex(n);
        else if (parts[0] == QLatin1String("tap"))
            QTest::mouseClick(s.list, Qt::LeftButton, {}, s.list->itemRect(n).center());
        else if (parts[0] == QLatin1String("remove"))
            s.data.removeAt(n);
        else if (parts[0] == QLatin1String("insert"))
            s.data.insert(n, QStringLiteral("inserted"));
        else if (parts[0] == QLatin1String("replace"))
            s.data.replace(n, QStringLiteral("replaced"));
        else if (parts[0] == QLatin1String("reset"))
            s.data.setItems(labels(5));
        else if (parts[0] == QLatin1String("unselectable"))
            s.list->setSelectable(false);
        QCOMPARE(s.list->selectedIndex(), selectedAfter);
        QCOMPARE(changed.count(), changes);
        // The rows show the selection the list has.
        for (ListItemRenderer *r : s.list->itemRenderers())
            QCOMPARE(r->isSelected(), r->index() == selectedAfter);
        // With nothing selected the item is an invalid QVariant.
        QCOMPARE(s.list->selectedItem(), selectedAfter >= 0 ? s.data.at(selectedAfter) : QVariant());
    }

    void tap_triggersEvenWhenNotSelectable()
    {
        ShownList s(5);
        // Selection and triggering are separate: such a list still works as a menu. It refuses a
        // selection set by code as well, so the index stays at -1 further down.
        s.list->setSelectable(false);
        QSignalSpy triggered(s.list, &List::triggered);
        QSignalSpy changed(s.list, &List::changed);
        s.list->setSelectedIndex(2);
        // A tap delivered to the row reaches the list through the row.
        ListItemRenderer *row = s.list->itemRendererAt(3);
        // One tap has to give one signal from the row and one from the list. Handling the press in
        // both places would trigger the list twice.
        QSignalSpy rowTriggered(row, &ListItemRenderer::triggered);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.at(0).at(0).toInt(), 3);
        QCOMPARE(rowTriggered.count(), 1);
        QCOMPARE(s.list->selectedIndex(), -1);
        QCOMPARE(changed.count(), 0);
    }

    void tap_triggeredSeesTheNewSelection()
    {
        ShownList s(5);
        // -2 is neither an index nor "no selection", so the check also fails if the signal never
        // arrives.
        int seen = -2;
        // A handler for triggered commonly reads the selection, so the list has to update it
        // before emitting. Emitting first would show -1 here.
        connect(s.list, &List::triggered, s.list, [&] { seen = s.list->selectedIndex(); });
        QTest::mouseClick(s.list, Qt::LeftButton, {}, s.list->itemRect(4).center());
        QCOMPARE(seen, 4);
    }

    void disabledList_ignoresTaps()
    {
        ShownList s(5);
        s.list->setEnabled(false);
        QSignalSpy triggered(s.list, &List::triggered);
        // The tap is tried through the row and through the list itself, because a press can enter
        // by either way.
        QTest::mouseClick(s.list->itemRendererAt(1), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(s.list, Qt::LeftButton, {}, s.list->itemRect(1).center());
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(s.list->selectedIndex(), -1);
    }

    void disabledItem_ignoresTaps()
    {
        ShownList s(5);
        // Installing the function must update the rows that already exist, not just those created
        // later.
        s.list->setItemEnabledFunction([](int i) { return i != 2; });
        QVERIFY(!s.list->itemRendererAt(2)->isEnabled());
        QSignalSpy triggered(s.list, &List::triggered);
        QTest::mouseClick(s.list, Qt::LeftButton, {}, s.list->itemRect(2).center());
        QCOMPARE(triggered.count(), 0);
        // The second tap shows that a disabled item blocks itself only and leaves the list
        // responsive.
        QTest::mouseClick(s.list, Qt::LeftButton, {}, s.list->itemRect(1).center());
        QCOMPARE(triggered.count(), 1);
    }

    void rowSetSelected_asksItsList()
    {
        ShownList s(0, QSize(100, 1000));
        // Uses a renderer without label or skins, which shows that the selection handling belongs
        // to the ListItemRenderer base.
        s.list->setItemRendererFactory([] { return new HeightRow; });
        s.data.setItems({20, 20, 20});
        QSignalSpy changed(s.list, &List::changed);
        ListItemRenderer *row = s.list->itemRendererAt(1);
        // The row passes the request to its list, which owns the selection. That keeps
        // selectedIndex(), the signal and the row's look in agreement.
        row->setSelected(true);
        QCOMPARE(s.list->selectedIndex(), 1);
        QVERIFY(row->isSelected());
        QCOMPARE(changed.count(), 1);
        s.list->itemRendererAt(2)->setSelected(false); // not the selected row: nothing happens
        QCOMPARE(s.list->selectedIndex(), 1);
        row->setSelected(false);
        QCOMPARE(s.list->selectedIndex(), -1);
        QCOMPARE(changed.count(), 2);
        // Nothing is selected at this point. The request below is refused by the list, and the row
        // may not show itself as selected on its own.
        s.list->setSelectable(false);
        row->setSelected(true);
        QCOMPARE(s.list->selectedIndex(), -1);
        QVERIFY(!row->isSelected());
    }

    void pressedRow_isDownUntilReleasedOrDragged()
    {
        ShownList s(20);
        const QPoint p = s.list->itemRect(1).center();
        QTest::mousePress(s.list, Qt::LeftButton, {}, p);
        QVERIFY(s.list->itemRendererAt(1)->isDown());
        QVERIFY(!s.list->itemRendererAt(0)->isDown());
        // 30 pixels are enough to turn the press into a drag. The row must stop looking pressed
        // then, since releasing will no longer trigger it.
        QTest::mouseMove(s.list, p - QPoint(0, 30));
        QVERIFY(!s.list->itemRendererAt(1)->isDown());
        QTest::mouseRelease(s.list, Qt::LeftButton, {}, p - QPoint(0, 30));
    }

    // ---- List: scrolling ----

    void drag_scrollsWithoutTriggering()
    {
        ShownList s(50);
        QSignalSpy triggered(s.list, &List::triggered);
        drag(s.list, QPoint(150, 150), QPoint(150, 50));
        // The first 100 pixels of pointer travel give exactly 100 of scrolling: the distance used
        // to recognise the drag is not lost.
        QCOMPARE(s.list->scrollPosition(), 100.0);
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(s.list->selectedIndex(), -1);
        // Dragging past the start stops at the top.
        drag(s.list, QPoint(150, 20), QPoint(150, 190));
        // 170 pixels down from position 100 would lead to -70, which is cut off at 0.
        QCOMPARE(s.list->scrollPosition(), 0.0);
    }

    void drag_startingOnARowScrollsToo()
    {
        ShownList s(50);
        ListItemRenderer *row = s.list->itemRendererAt(2);
        QSignalSpy triggered(s.list, &List::triggered);
        // Events go to the row the press began on; positions follow the pointer, not the moving row.
        const QPoint start = row->geometry().topLeft() + QPoint(10, 10);
        // Each position is converted again because the row moves along with the content. After 30
        // pixels its local coordinates are the same as at the press, so a drag measured in them
        // would seem to stand still.
        QTest::mousePress(row, Qt::LeftButton, {}, row->mapFrom(s.list, start));
        QTest::mouseMove(row, row->mapFrom(s.list, start - QPoint(0, 30)));
        QTest::mouseMove(row, row->mapFrom(s.list, start - QPoint(0, 60)));
        QTest::mouseRelease(row, Qt::LeftButton, {}, row->mapFrom(s.list, start - QPoint(0, 60)));
        QCOMPARE(s.list->scrollPosition(), 60.0);
        QCOMPARE(triggered.count(), 0);
    }

    void wheel_scrollsAndStopsAtTheEnds()
    {
        ShownList s(50);
        wheel(s.list, -120);
        QVERIFY(s.list->scrollPosition() > 0);
        // Far more notches than 50 rows need, so that many of them arrive when the end is already
        // reached.
        for (int i = 0; i < 200; ++i)
            wheel(s.list, -120);
        QCOMPARE(s.list->scrollPosition(), s.list->maxScrollPosition());
        // One notch back has an effect straight away, so the surplus notches at the end were not
        // stored up.
        wheel(s.list, 120);
        QVERIFY(s.list->scrollPosition() < s.list->maxScrollPosition());
    }

    void scrollToIndex_showsTheRowWhole()
    {
        ShownList s(50);
        s.list->setPaddings(6, 0, 9, 0);
        // The target lies below the view, so the list scrolls just far enough for the row's last
        // pixel to meet the last pixel of the view.
        s.list->scrollToIndex(20);
        QRect r = s.list->itemRect(20);
        QCOMPARE(r.bottom(), s.list->height() - 1);
        // Already visible: nothing moves.
        const qreal before = s.list->scrollPosition();
        s.list->scrollToIndex(19);
        QCOMPARE(s.list->scrollPosition(), before);
        // Coming from below, the row is aligned with the top edge instead, and the top padding of
        // 6 is not kept free above it.
        s.list->scrollToIndex(5);
        QCOMPARE(s.list->itemRect(5).top(), 0);
        // The first row is an exception: the list goes all the way to 0, so the top padding comes
        // into view. Likewise the last row scrolls to the very end and shows the bottom padding.
        s.list->scrollToIndex(0);
        QCOMPARE(s.list->scrollPosition(), 0.0);
        s.list->scrollToIndex(49);
        QCOMPARE(s.list->scrollPosition(), s.list->maxScrollPosition());
    }

    void scrollToIndex_beforeShown_appliesOnceLaidOut()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *list = new List;
        // Forty rows do not fit in 150, so item 30 can be seen only after scrolling.
        list->setMaxHeight(150);
        VariantListCollection data;
        data.setItems(labels(40));
        list->setDataProvider(&data);
        layout->addWidget(list);
        // The list does not have its final height yet, so the target position cannot be settled
        // here. The request has to be kept and applied after the layout has run.
        list->scrollToIndex(30);
        host.show();
        layout->activate();
        QCOMPARE(list->height(), 150);
        const QRect r = list->itemRect(30);
        QVERIFY(r.top() >= 0 && r.bottom() < list->height());
        // Right numbers are not enough: a row must also have been created at the new position.
        QVERIFY(list->itemRendererAt(30));
    }

    void scrollToIndex_animated_endsAtTheSamePlace()
    {
        ShownList s(50);
        s.list->setScrollDuration(0.05);
        s.list->scrollToIndex(30, true);
        // Waits with the event loop running, which the animation needs to advance. The end
        // position is the same one that a scroll without animation reaches.
        QTRY_COMPARE(s.list->itemRect(30).bottom(), s.list->height() - 1);
    }

    // ---- List: rows and styling ----

    void rowStyleName_andInitializer_reachEveryRow()
    {
        // Declared before the list, so it outlives the rows that are styled from it. Styles are
        // looked up by the widget's key together with a style name.
        StyleRegistry reg;
        int styled = 0;
        reg.add(QStringLiteral("DefaultListItemRenderer"), QStringLiteral("row-a"), [&](QWidget *w) {
            ++styled;
            static_cast<DefaultListItemRenderer *>(w)->setLabelField(QStringLiteral("a"));
        });
        reg.add(QStringLiteral("DefaultListItemRenderer"), QStringLiteral("row-b"), [&](QWidget *w) {
            static_cast<DefaultListItemRenderer *>(w)->setLabelField(QStringLiteral("b"));
        });
        StyleRegistry::setCurrent(&reg);
        ShownList s(0);
        s.list->setItemRendererStyleName(QStringLiteral("row-a"));
        s.data.setItems({QVariantMap{{"a", "A0"}, {"b", "B0"}}, QVariantMap{{"a", "A1"}, {"b", "B1"}}});
        QCOMPARE(shownLabels(*s.list), QStringList({"A0", "A1"}));
        // A lower bound, because the list may style more rows than the two it ends up showing.
        QVERIFY(styled >= 2);
        for (ListItemRenderer *r : s.list->itemRenderers())
            QCOMPARE(r->styleNames(), QStringList{"row-a"});
        // Changing the name has to reach rows that already exist, without new data.
        s.list->setItemRendererStyleName(QStringLiteral("row-b"));
        QCOMPARE(shownLabels(*s.list), QStringList({"B0", "B1"}));
        // Settings from the initializer win over the style.
        s.list->setItemRendererInitializer([](ListItemRenderer *r) {
            // The style name is still "row-b", yet the labels come from field "a" in lower case.
            // That tells the initializer's setting apart from both styles.
            static_cast<DefaultListItemRenderer *>(r)->setLabelFunction(
                [](const QVariant &v) { return v.toMap().value("a").toString().toLower(); });
        });
        QCOMPARE(shownLabels(*s.list), QStringList({"a0", "a1"}));
        StyleRegistry::setCurrent(nullptr);
    }

    void listStyling_runsOnceInitialisedWithTheRowsItNames()
    {
        StyleRegistry reg;
        reg.add(QStringLiteral("List"), QStringLiteral("list-x"), [](QWidget *w) {
            auto *l = static_cast<List *>(w);
            l->setItemRendererFactory([] { return new HeightRow; });
            l->setBackgroundSkin(Skin::color(0x123456));
        });
        StyleRegistry::setCurrent(&reg);
        QWidget host;
        auto *list = new List(&host);
        VariantListCollection data;
        data.setItems({10, 20});
        // The data arrives before the style name. The rows are expected to follow the factory that
        // the style installs, not the default one that was valid at this point.
        list->setDataProvider(&data);
        list->setStyleName(QStringLiteral("list-x"));
        host.show();
        QCOMPARE(list->backgroundSkin().fill, QColor(0x123456));
        // dynamic_cast gives null for a default row, so this checks the row's type and the next
        // line that its height comes from the item.
        QVERIFY(dynamic_cast<HeightRow *>(list->itemRendererAt(1)));
        QCOMPARE(list->itemRect(1).height(), 20);
        StyleRegistry::setCurrent(nullptr);
    }

    // ---- DefaultListItemRenderer ----

    void defaultRenderer_labelComesFromFunctionFieldOrItem_data()
    {
        // The label function takes precedence, then the named field of a map, hash or object, then
        // the item's own text. A field that is missing gives an empty label; the item's text is
        // not used in its place.
        QTest::addColumn<QVariant>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("useFunction");
        QTest::addColumn<QString>("label");
        QTest::newRow("plain string") << QVariant("Berlin") << "" << false << "Berlin";
        QTest::newRow("number") << QVariant(42) << "" << false << "42";
        QTest::newRow("map field") << QVariant(QVariantMap{{"value", "Oberursel"}}) << "value" << false
                                   << "Oberursel";
        QTest::newRow("hash field") << QVariant(QVariantHash{{"name", "Hamburg"}}) << "name" << false
                                    << "Hamburg";
        QTest::newRow("missing field") << QVariant(QVariantMap{{"x", "y"}}) << "value" << false << "";
        QTest::newRow("function wins") << QVariant(QVariantMap{{"value", "a"}}) << "value" << true << "fn:a";
    }

    void defaultRenderer_labelComesFromFunctionFieldOrItem()
    {
        QFETCH(QVariant, item);
        QFETCH(QString, field);
        QFETCH(bool, useFunction);
        QFETCH(QString, label);
        // The renderer works without a list here, so the label has to follow from its own settings
        // and data alone.
        DefaultListItemRenderer r;
        r.setLabelField(field);
        if (useFunction)
            r.setLabelFunction([](const QVariant &v) { return "fn:" + v.toMap().value("value").toString(); });
        r.setData(item);
        QCOMPARE(r.label(), label);
    }

    void defaultRenderer_objectPropertyAsField()
    {
        QObject o;
        o.setObjectName(QStringLiteral("named"));
        DefaultListItemRenderer r;
        r.setLabelField(QStringLiteral("objectName"));
        // For an item that holds a QObject pointer, the field name is read as the name of a Qt
        // property.
        r.setData(QVariant::fromValue(&o));
        QCOMPARE(r.label(), QStringLiteral("named"));
        // The accessible name follows the label, so assistive tools read out what the row shows.
        QCOMPARE(r.accessibleName(), QStringLiteral("named"));
    }

    void defaultRenderer_layout_data()
    {
        using P = DefaultListItemRenderer::Position;
        QTest::addColumn<int>("iconPosition");
        QTest::addColumn<qreal>("gap");
        // 0 keeps the renderer's default order. 1 lays out label and accessory first, as a column,
        // and then puts the icon beside that column.
        QTest::addColumn<int>("order");
        // This text both describes the row and selects the checks: the test compares it word for
        // word, and anything it does not recognise falls into the last branch. Change it in both
        // places.
        QTest::addColumn<QString>("expect");
        QTest::newRow("icon right, infinite gap") << int(P::Right) << DefaultListItemRenderer::INFINITE_GAP
                                                  << 0 << "icon at right edge, label at left";
        QTest::newRow("icon left, gap 16") << int(P::Left) << 16.0 << 0 << "label 16 after icon";
        QTest::newRow("icon left of label+accessory below")
            << int(P::Left) << 16.0 << 1 << "icon left of column";
    }

    void defaultRenderer_layout()
    {
        QFETCH(int, iconPosition);
        QFETCH(qreal, gap);
        QFETCH(int, order);
        QFETCH(QString, expect);
        DefaultListItemRenderer r;
        QPixmap pm(16, 16);
        pm.fill(Qt::white);
        Texture t;
        t.pixmap = pm;
        r.setIcon(Skin::image(t));
        // The 16 pixel picture is shown at 20 x 20, so the layout has to use this size rather than
        // the picture's own.
        r.setIconSize(QSizeF(20, 20));
        r.setPaddings(8, 24, 8, 24);
        r.setIconPosition(DefaultListItemRenderer::Position(iconPosition));
        r.setGap(gap);
        if (order == 1) {
            r.setLayoutOrder(DefaultListItemRenderer::LayoutOrder::LabelAccessoryIcon);
            r.setAccessoryPosition(DefaultListItemRenderer::Position::Bottom);
            r.setAccessoryGap(4);
            r.setAccessoryLabelField(QStringLiteral("page"));
        }
        r.setData(QVariantMap{{"", ""}});
        r.setLabelFunction([](const QVariant &) { return QStringLiteral("Label"); });
        r.setData(QVariantMap{{"page", "Page: 2"}});
        r.resize(400, 80);
        const QRectF label = r.labelRect(), icon = r.iconRect(), acc = r.accessoryRect();
        if (expect == QLatin1String("icon at right edge, label at left")) {
            // The infinite gap pushes icon and label to opposite ends of the padded area, 400 - 24
            // = 376 and 24. QRectF::right() is the true edge, so unlike with QRect no 1 is added.
            QCOMPARE(icon.right(), 400.0 - 24);
            QCOMPARE(label.left(), 24.0);
        } else if (expect == QLatin1String("label 16 after icon")) {
            QCOMPARE(icon.left(), 24.0);
            QCOMPARE(label.left(), icon.right() + 16);
        } else {
            QCOMPARE(icon.left(), 24.0);
            QCOMPARE(label.left(), icon.right() + 16);
            QCOMPARE(acc.left(), label.left());
            QCOMPARE(acc.top(), label.bottom() + 4);
            // The icon is centred on the text column.
            QCOMPARE(icon.center().y(), (label.top() + acc.bottom()) / 2);
            // The column's height is label, gap of 4 and accessory; the 16 stands for the top and
            // bottom paddings of 8 each.
            QVERIFY(r.sizeHint().height() >= int(label.height() + 4 + acc.height() + 16));
        }
        QCOMPARE(icon.height(), 20.0);
        // In each of the cases the icon is centred in the row: (80 - 20) / 2 = 30.
        QCOMPARE(icon.top(), 30.0);
    }

    void defaultRenderer_sizeHintRespectsMinimumAndTouchSizes()
    {
        DefaultListItemRenderer r;
        r.setData(QStringLiteral("x"));
        r.setPaddings(0, 0, 0, 0);
        // Removes the lower limit, so that the next line measures the height of the content alone.
        r.setMinHeight(0);
        const int natural = r.sizeHint().height();
        r.setMinHeight(natural + 10);
        QCOMPARE(r.sizeHint().height(), natural + 10);
        // The hint is the largest of the content, the minimum and the touch minimum. Here the
        // touch minimum exceeds the other two and wins; the limits are not added up.
        r.setMinTouchHeight(natural + 30);
        QCOMPARE(r.sizeHint().height(), natural + 30);
        r.setMinWidth(500);
        QCOMPARE(r.sizeHint().width(), 500);
    }

    void defaultRenderer_wordWrapGrowsRowInList()
    {
        ShownList s(0, QSize(120, 600));
        // Wrapping is switched on before the data arrives. At a width of 120 the second label
        // needs several lines, and the list must ask each row for its height at that width.
        s.list->setItemRendererInitializer(
            [](ListItemRenderer *r) { static_cast<DefaultListItemRenderer *>(r)->setWordWrap(true); });
        s.data.setItems(
            {QStringLiteral("short"),
             QStringLiteral("a much longer label that cannot fit on one line of this narrow list")});
        QVERIFY(s.list->itemRect(1).height() > s.list->itemRect(0).height());
        QCOMPARE(s.list->itemRect(1).top(), s.list->itemRect(0).bottom() + 1);
    }

    void defaultRenderer_skinPerState_data()
    {
        QTest::addColumn<bool>("hasDownSkin");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("down");
        QTest::addColumn<quint32>("shown");
        // Picker rows: down and selected share a colour; auto-complete rows have no down skin.
        QTest::newRow("up") << true << false << false << quint32(0x111111);
        QTest::newRow("down") << true << false << true << quint32(0x222222);
        QTest::newRow("selected") << true << true << false << quint32(0x333333);
        // A selected row keeps the selected skin while pressed. Where no down skin is set, as in
        // the last case, a pressed row falls back to the default skin.
        QTest::newRow("selected and down") << true << true << true << quint32(0x333333);
        QTest::newRow("down without down skin") << false << false << true << quint32(0x111111);
    }

    void defaultRenderer_skinPerState()
    {
        QFETCH(bool, hasDownSkin);
        QFETCH(bool, selected);
        QFETCH(bool, down);
        QFETCH(quint32, shown);
        DefaultListItemRenderer r;
        r.setDefaultSkin(Skin::color(0x111111));
        if (hasDownSkin)
            r.setDownSkin(Skin::color(0x222222));
        r.setSelectedSkin(Skin::color(0x333333));
        // The state is set directly on the row; no list is involved that could refuse it.
        r.setSelected(selected);
        r.setDown(down);
        QCOMPARE(r.currentSkin().fill, Kit::rgb24(shown));
    }

    void defaultRenderer_selectedAndDisabledFormats()
    {
        DefaultListItemRenderer r;
        // The formats differ in colour alone, which is enough for the comparisons to tell them
        // apart.
        const TextFormat normal(QString(), 20, 0x111111), sel(QString(), 20, 0x222222),
            dis(QString(), 20, 0x333333);
        r.setTextFormat(normal);
        QCOMPARE(r.currentTextFormat(), normal);
        r.setSelected(true);
        QCOMPARE(r.currentTextFormat(), normal); // no selected format: the normal one
        r.setSelectedTextFormat(sel);
        QCOMPARE(r.currentTextFormat(), sel);
        r.setDisabledTextFormat(dis);
        // The row is still selected, so the disabled format takes precedence over the selected
        // one.
        r.setEnabled(false);
        QCOMPARE(r.currentTextFormat(), dis);
    }

    // ---- SpinnerList ----

    void spinner_dragSnapsToNearestRowAndSelectsIt()
    {
        QWidget host;
        auto *spinner = new SpinnerList(&host);
        spinner->setScrollDuration(0);
        VariantListCollection data;
        data.setItems(labels(20));
        spinner->setDataProvider(&data);
        // Unlike a plain List, which starts without a selection, a spinner picks the first item as
        // soon as it gets data.
        QCOMPARE(spinner->selectedIndex(), 0);
        // The size hint already leaves room for the rows around the selection band, so the test
        // does not pick a height itself.
        spinner->resize(spinner->sizeHint());
        host.show();
        const int h = spinner->rowHeight();
        QSignalSpy changed(spinner, &List::changed);
        const QPoint c = spinner->rect().center();
        // 2.4 rows of travel end between two rows and snap back to the nearer one. With rows of
        // 40, for example, 96 pixels settle at 80.
        drag(spinner, c, c - QPoint(0, int(2.4 * h)));
        QCOMPARE(spinner->selectedIndex(), 2);
        // Row 1 passes through the band during the drag but must not be reported; there is one
        // signal, for the row where the wheel comes to rest.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(spinner->scrollPosition(), qreal(2 * h));
        // The selected row is in the band.
        QCOMPARE(spinner->itemRect(2).center().y(), spinner->rect().center().y());
        QVERIFY(spinner->itemRendererAt(2)->isSelected());
        // Without wrapping the wheel stops at the first item.
        drag(spinner, c, c + QPoint(0, 10 * h));
        // Ten rows down from item 2 would go past the start; the wheel stops at the first item.
        QCOMPARE(spinner->selectedIndex(), 0);
    }

    void spinner_wrapsPastTheEnds()
    {
        QWidget host;
        auto *spinner = new SpinnerList(&host);
        spinner->setScrollDuration(0);
        spinner->setWraps(true);
        VariantListCollection data;
        data.setItems(labels(12));
        spinner->setDataProvider(&data);
        spinner->resize(spinner->sizeHint());
        host.show();
        // setWraps() is only a request. Whether the wheel really wraps depends on the number of
        // items too, as the end of this test shows.
        QVERIFY(spinner->isWrapping());
        const int h = spinner->rowHeight();
        const QPoint c = spinner->rect().center();
        drag(spinner, c, c + QPoint(0, h));
        // Moving one row back from item 0 arrives at item 11, the last of the twelve.
        QCOMPARE(spinner->selectedIndex(), 11);
        // The last item shows above the first.
        QCOMPARE(spinner->itemRect(0).top(), spinner->itemRect(11).bottom() + 1);
        // A notch turns the wheel by exactly one row, whatever the row height. It goes from 11
        // across the end to 0, and two notches more lead to 2.
        wheel(spinner, -120);
        QCOMPARE(spinner->selectedIndex(), 0);
        wheel(spinner, -240);
        QCOMPARE(spinner->selectedIndex(), 2);
        // Too few items to repeat: no wrapping.
        data.setItems(labels(3));
        QVERIFY(!spinner->isWrapping());
    }

    void spinner_tapAndProgrammaticSelectionCentreTheRow()
    {
        QWidget host;
        auto *spinner = new SpinnerList(&host);
        spinner->setScrollDuration(0);
        VariantListCollection data;
        data.setItems(labels(10));
        spinner->setDataProvider(&data);
        spinner->resize(spinner->sizeHint());
        host.show();
        QSignalSpy changed(spinner, &List::changed);
        QSignalSpy triggered(spinner, &List::triggered);
        QTest::mouseClick(spinner, Qt::LeftButton, {}, spinner->itemRect(1).center());
        // The tapped row becomes selected and moves into the band, because in a spinner position
        // and selection always have to match.
        QCOMPARE(spinner->selectedIndex(), 1);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(spinner->itemRect(1).center().y(), spinner->rect().center().y());
        spinner->setSelectedIndex(7);
        // The tap and the call each count once. Scrolling the wheel to the chosen row must not
        // report the selection a second time.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(spinner->itemRect(7).center().y(), spinner->rect().center().y());
    }

    void spinner_alwaysKeepsASelection()
    {
        SpinnerList spinner;
        VariantListCollection data;
        data.setItems(labels(5));
        // Created before the data is set, so that the automatic selection of the first item is
        // counted.
        QSignalSpy changed(&spinner, &List::changed);
        spinner.setDataProvider(&data);
        QCOMPARE(spinner.selectedIndex(), 0);
        QCOMPARE(changed.count(), 1);
        spinner.setSelectedIndex(4);
        // Removing the selected last item moves the selection to the new last one, 3, where a
        // plain List would drop it. Only an empty collection leaves the spinner at -1.
        data.removeAt(4);
        QCOMPARE(spinner.selectedIndex(), 3);
        data.clear();
        QCOMPARE(spinner.selectedIndex(), -1);
    }

    void spinner_rowsCarryTheFixedRowStyleName()
    {
        QWidget host;
        auto *spinner = new SpinnerList(&host);
        VariantListCollection data;
        data.setItems(labels(3));
        spinner->setDataProvider(&data);
        spinner->resize(spinner->sizeHint());
        host.show();
        // The spinner is looked up under its own key, so a style registered for "List" is not
        // found for it by that key.
        QCOMPARE(spinner->styleLookupKey(), QStringLiteral("SpinnerList"));
        // The test sets no row style name; the spinner supplies this one itself, and themes have
        // to register their row style under it.
        QCOMPARE(spinner->itemRendererAt(0)->styleNames(), QStringList{"kit-spinner-list-item"});
    }

    // ---- DateTimeSpinner ----

    void dateTimeSpinner_listOrderAndNamesFollowLocale_data()
    {
        // The three locales cover the common orders of a date: month, day or year first. The last
        // column is the first entry expected in the month list.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("january");
        QTest::newRow("en_US") << "en_US" << QStringList{"Month", "Day", "Year"} << "January";
        QTest::newRow("de_DE") << "de_DE" << QStringList{"Day", "Month", "Year"} << "Januar";
        QTest::newRow("ja_JP") << "ja_JP" << QStringList{"Year", "Month", "Day"} << "1月";
    }

    void dateTimeSpinner_listOrderAndNamesFollowLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, order);
        QFETCH(QString, january);
        DateTimeSpinner spinner;
        spinner.setLocale(QLocale(locale));
        spinner.setValue(QDateTime(QDate(2024, 1, 15), QTime(10, 30)));
        // Builds the lists without showing the widget. The tests call this before they reach for
        // single lists.
        spinner.ensureInitialized();
        QStringList names;
        for (SpinnerList *l : spinner.lists()) {
            // The accessible names identify the lists and are the same in every locale tested
            // here; only the entries are translated.
            names.append(l->accessibleName());
            QCOMPARE(l->styleNames(), QStringList{QString(DateTimeSpinner::LIST_STYLE_NAME)});
        }
        QCOMPARE(names, order);
        QCOMPARE(spinner.monthList()->itemAt(0).toString(), january);
        QCOMPARE(spinner.yearList()->selectedItem().toString(), QStringLiteral("2024"));
    }

    void dateTimeSpinner_daysFollowTheMonthLength()
    {
        DateTimeSpinner spinner;
        spinner.setLocale(QLocale(QStringLiteral("en_GB")));
        // The last day of a long month in a leap year: January the 31st has no counterpart in
        // February, which has 29 days in 2024 and 28 in 2023.
        spinner.setValue(QDateTime(QDate(2024, 1, 31), QTime(9, 0)));
        spinner.ensureInitialized();
        QCOMPARE(spinner.dayList()->itemCount(), 31);
        QSignalSpy changed(&spinner, &DateTimeSpinner::changed);
        // Turning the month to February on the 31st gives the last day of February.
        spinner.monthList()->setSelectedIndex(1);
        QCOMPARE(spinner.value().date(), QDate(2024, 2, 29));
        QCOMPARE(spinner.dayList()->itemCount(), 29);
        // Day lists count from 0, so index 28 is the 29th.
        QCOMPARE(spinner.dayList()->selectedIndex(), 28);
        // Month and day both changed, but listeners get one signal for the finished value and none
        // for an impossible 31 February in between.
        QCOMPARE(changed.count(), 1);
        // One entry back is 2023, which is not a leap year. The 29th has to become the 28th, and
        // the time must not be affected.
        spinner.yearList()->setSelectedIndex(spinner.yearList()->selectedIndex() - 1);
        QCOMPARE(spinner.value().date(), QDate(2023, 2, 28));
        QCOMPARE(spinner.dayList()->itemCount(), 28);
        QCOMPARE(spinner.value().time(), QTime(9, 0));
    }

    void dateTimeSpinner_valueStaysWithinMinimumAndMaximum()
    {
        DateTimeSpinner spinner;
        spinner.setLocale(QLocale(QStringLiteral("de_DE")));
        spinner.setEditingMode(DateTimeSpinner::EditingMode::DateAndTime);
        const QDateTime min(QDate(2024, 3, 10), QTime(8, 0));
        const QDateTime max(QDate(2024, 5, 20), QTime(18, 30));
        spinner.setMinimum(min);
        spinner.setMaximum(max);
        spinner.setValue(QDateTime(QDate(2030, 1, 1), QTime(12, 0)));
        // The value is limited before any list exists, so the limits apply to the value itself and
        // not just to what the lists offer.
        QCOMPARE(spinner.value(), max);
        spinner.ensureInitialized();
        // Only the years between the limits are offered.
        QCOMPARE(spinner.yearList()->itemCount(), 1);
        // Months outside the range are disabled; turning onto one brings the value back to the limit.
        QVERIFY(!spinner.monthList()->isItemEnabled(1));
        // Month entries count from 0: 1 is February, before the range, 3 is April, inside it, and
        // 5 is June, after it.
        QVERIFY(spinner.monthList()->isItemEnabled(3));
        QVERIFY(!spinner.monthList()->isItemEnabled(5));
        spinner.monthList()->setSelectedIndex(1);
        // February together with the 20th at 18:30 lies before the minimum. The whole value goes
        // back to it, date and time, so the wheels return to March (2), the 10th (9) and 8 o'clock
        // (8).
        QCOMPARE(spinner.value(), min);
        QCOMPARE(spinner.monthList()->selectedIndex(), 2);
        QCOMPARE(spinner.dayList()->selectedIndex(), 9);
        QCOMPARE(spinner.hourList()->selectedIndex(), 8);
        // On the first day the hours before the minimum are disabled.
        QVERIFY(!spinner.hourList()->isItemEnabled(7));
        QVERIFY(spinner.hourList()->isItemEnabled(9));
        // 7 o'clock is earlier than the minimum's time but allowed here: limits are compared as
        // full date and time, so the hours are restricted only on the days of the limits
        // themselves.
        spinner.setValue(QDateTime(QDate(2024, 4, 1), QTime(7, 0)));
        QCOMPARE(spinner.value(), QDateTime(QDate(2024, 4, 1), QTime(7, 0)));
        QVERIFY(spinner.hourList()->isItemEnabled(7));
    }

    void dateTimeSpinner_timeModes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("lists");
        // Whether there is an AM/PM list follows from the locale and not from the editing mode.
        QTest::newRow("time 24h") << "de_DE" << int(DateTimeSpinner::EditingMode::Time)
                                  << QStringList{"Hour", "Minute"};
        QTest::newRow("time 12h") << "en_US" << int(DateTimeSpinner::EditingMode::Time)
                                  << QStringList{"Hour", "Minute", "AM/PM"};
        QTest::newRow("date and time") << "de_DE" << int(DateTimeSpinner::EditingMode::DateAndTime)
                                       << QStringList{"Day", "Month", "Year", "Hour", "Minute"};
    }

    void dateTimeSpinner_timeModes()
    {
        QFETCH(QString, locale);
        QFETCH(int, mode);
        QFETCH(QStringList, lists);
        DateTimeSpinner spinner;
        spinner.setLocale(QLocale(locale));
        spinner.setEditingMode(DateTimeSpinner::EditingMode(mode));
        // An afternoon time, since 15:45 reads differently on the two clocks: 15 on one, 3 with PM
        // on the other.
        spinner.setValue(QDateTime(QDate(2024, 6, 1), QTime(15, 45)));
        spinner.ensureInitialized();
        QStringList names;
        for (SpinnerList *l : spinner.lists())
            names.append(l->accessibleName());
        QCOMPARE(names, lists);
        QCOMPARE(spinner.minuteList()->selectedIndex(), 45);
        QSignalSpy changed(&spinner, &DateTimeSpinner::changed);
        // This list is null for a locale with a 24 hour clock, so it must be checked before use.
        if (spinner.amPmList()) {
            QCOMPARE(spinner.hourList()->selectedItem().toString(), QStringLiteral("3"));
            QCOMPARE(spinner.amPmList()->selectedIndex(), 1);
            // Turning to AM keeps the 3 on the hour list and takes twelve hours off the value,
            // giving 3:45. The 24 hour branch reaches the same time through the hour list, where
            // the index equals the hour.
            spinner.amPmList()->setSelectedIndex(0);
            QCOMPARE(spinner.value().time(), QTime(3, 45));
        } else {
            QCOMPARE(spinner.hourList()->selectedItem().toString(), QStringLiteral("15"));
            spinner.hourList()->setSelectedIndex(3);
            QCOMPARE(spinner.value().time(), QTime(3, 45));
        }
        QCOMPARE(changed.count(), 1);
        // Going from afternoon to early morning must not move the date.
        QCOMPARE(spinner.value().date(), QDate(2024, 6, 1));
    }

    // A value given before the spinner is styled and sized: styling makes the rows taller and the layout
    // gives the lists their height afterwards; each wheel must still show its selection in the band.
    void dateTimeSpinner_valueSetBeforeStylingAndSizingStaysInTheBand()
    {
        StyleRegistry reg;
        // This style names the row style registered next, so the rows can get theirs only after
        // the list has been styled. The paddings also shift the content against the band.
        reg.add(QStringLiteral("SpinnerList"), QString(DateTimeSpinner::LIST_STYLE_NAME), [](QWidget *w) {
            auto *l = static_cast<SpinnerList *>(w);
            l->setItemRendererStyleName(QString(DateTimeSpinner::ITEM_RENDERER_STYLE_NAME));
            l->setPaddings(6, 0, 6, 0);
        });
        reg.add(QStringLiteral("DefaultListItemRenderer"), QString(DateTimeSpinner::ITEM_RENDERER_STYLE_NAME),
                [](QWidget *w) {
                    auto *row = static_cast<DefaultListItemRenderer *>(w);
                    // Taller rows make scroll positions computed with the earlier row height
                    // wrong, which is the case this test is about.
                    row->setMinHeight(70);
                    row->setPaddings(10, 20, 10, 20);
                });
        StyleRegistry::setCurrent(&reg);

        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *spinner = new DateTimeSpinner;
        spinner->setLocale(QLocale(QStringLiteral("de_DE")));
        spinner->setEditingMode(DateTimeSpinner::EditingMode::DateAndTime);
        const QDateTime value(QDate(2024, 5, 17), QTime(14, 30));
        // Comes before the layout, the styling and the final size on purpose; the wheels have to
        // find their position again after each of these.
        spinner->setValue(value);
        layout->addWidget(spinner);
        host.resize(700, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Checks each wheel, and the argument names the phase in the failure message. A failed
        // check leaves only this lambda: the test is marked as failed, but the lines after the
        // call still run.
        auto inBand = [spinner](const char *when) {
            for (SpinnerList *l : spinner->lists()) {
                const int sel = l->selectedIndex();
                QVERIFY2(sel >= 0, when);
                // Checked before the position, since the computed rectangle alone does not prove
                // that a row was created there.
                QVERIFY2(
                    l->itemRendererAt(sel),
                    qPrintable(
                        QStringLiteral("%1: %2 row %3 not on show").arg(when, l->accessibleName()).arg(sel)));
                // One pixel of tolerance, because the centres of rows and wheels with odd and even
                // heights cannot always meet exactly.
                QVERIFY2(qAbs(l->itemRect(sel).center().y() - l->rect().center().y()) <= 1,
                         qPrintable(QStringLiteral("%1: %2 row %3 off the band")
                                        .arg(when, l->accessibleName())
                                        .arg(sel)));
            }
        };
        QCOMPARE(spinner->value(), value);
        QCOMPARE(spinner->hourList()->selectedIndex(), 14);
        // Proves that the row style was applied; without it the checks below would pass on default
        // rows and show nothing about restyling.
        QVERIFY(spinner->hourList()->rowHeight() >= 70);
        inBand("shown");
        // A resize after the first layout moves the band; the wheels follow it.
        host.resize(760, 520);
        // Delivers the resize and the layout work it causes, so that the wheels have their new
        // heights before they are checked.
        QCoreApplication::processEvents();
        inBand("resized");
        StyleRegistry::setCurrent(nullptr);
    }

    void dateTimeSpinner_changedOnlyForRealChanges()
    {
        DateTimeSpinner spinner;
        QSignalSpy changed(&spinner, &DateTimeSpinner::changed);
        const QDateTime v(QDate(2022, 2, 2), QTime(2, 2));
        spinner.setValue(v);
        // Setting the same value again is silent, which leaves the count at 1.
        spinner.setValue(v);
        QCOMPARE(changed.count(), 1);
        // An invalid date and time is ignored: the old value stays and no signal is sent.
        spinner.setValue(QDateTime());
        QCOMPARE(spinner.value(), v);
        // Changing the locale rebuilds the lists but keeps the value.
        spinner.ensureInitialized();
        spinner.setLocale(QLocale(QStringLiteral("fr_FR")));
        QCOMPARE(spinner.value(), v);
        QCOMPARE(changed.count(), 1);
        // List entries start at 0 while QLocale counts months from 1, so entry 1 is month 2. The
        // standalone form is the one meant for a month name without a day.
        QCOMPARE(spinner.monthList()->itemAt(1).toString(),
                 QLocale(QStringLiteral("fr_FR")).standaloneMonthName(2));
    }
};

QTEST_MAIN(TestKitLists)
#include "tst_kit_lists.moc"
