/*
 * Keeps a small set of recycled row widgets in step with a collection, a scroll position and a
 * single selection. Collection signals first shift the per-index state (live rows, cached sizes,
 * selection) and then meet in finishDataChange, which settles selection and scroll, lays out and
 * emits. Layout runs from ensureMeasured, which sizes entries with a spare row and caches their
 * tops, through layoutItems, which picks the visible indices, to syncRows, which binds widgets to
 * them. Drags, the wheel and animations move the list through setScrollPosition, which lays it out
 * again.
 */
#include "kit/List.h"

#include "kit/DefaultListItemRenderer.h"
#include "kit/ListCollection.h"
#include "kit/ListItemRenderer.h"
#include "kit/Tween.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

List::List(QWidget *parent) : KitBase<QWidget>(parent)
{
    setAccessibleName(QStringLiteral("List"));
}

// Collection signals and animation steps both call back into this object, so they are cut off
// before its members are destroyed.
List::~List()
{
    if (m_data)
        disconnect(m_data, nullptr, this, nullptr);
    stopScrollAnimation();
}

// ---- data ------------------------------------------------------------------------------------------------

void List::setDataProvider(ListCollectionBase *data)
{
    if (data == m_data)
        return;
    if (m_data)
        disconnect(m_data, nullptr, this, nullptr);
    m_data = data;
    if (m_data) {
        connect(m_data, &ListCollectionBase::itemAdded, this, &List::onItemAdded);
        connect(m_data, &ListCollectionBase::itemRemoved, this, &List::onItemRemoved);
        connect(m_data, &ListCollectionBase::itemReplaced, this, &List::onItemReplaced);
        connect(m_data, &ListCollectionBase::reset, this, &List::onReset);
        // A dying collection is handled like a reset to empty: with m_data null, itemCount() is 0,
        // so onReset drops the rows and the selection.
        connect(m_data, &QObject::destroyed, this, [this] {
            m_data = nullptr;
            onReset();
        });
    }
    const int previous = m_selectedIndex;
    for (ListItemRenderer *r : std::as_const(m_active))
        releaseRenderer(r);
    m_active.clear();
    forgetItemSizes();
    m_scroll = 0;
    m_selectedIndex = -1;
    finishDataChange(previous, true, true);
}

int List::itemCount() const
{
    return m_data ? m_data->size() : 0;
}

QVariant List::itemAt(int index) const
{
    return m_data ? m_data->variantAt(index) : QVariant();
}

// With rows 1, 2 and 3 on show, an insert at 2 makes them 1, 3 and 4. They are collected in a
// second hash because rekeying in place could overwrite a neighbour that has not moved yet.
void List::onItemAdded(int index)
{
    QHash<int, ListItemRenderer *> shifted;
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it) {
        const int k = it.key() >= index ? it.key() + 1 : it.key();
        it.value()->setIndex(k);
        shifted.insert(k, it.value());
    }
    m_active = shifted;
    // Only the new entry is marked unmeasured (-1), so the other rows keep their cached sizes.
    m_heights.insert(qBound(0, index, int(m_heights.size())), -1);
    m_widths.insert(qBound(0, index, int(m_widths.size())), -1);
    m_topsDirty = true;
    const int previous = m_selectedIndex;
    if (m_selectedIndex >= index)
        m_selectedIndex++;
    finishDataChange(previous, false);
}

void List::onItemRemoved(int index)
{
    QHash<int, ListItemRenderer *> shifted;
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it) {
        if (it.key() == index) {
            releaseRenderer(it.value());
            continue;
        }
        const int k = it.key() > index ? it.key() - 1 : it.key();
        it.value()->setIndex(k);
        shifted.insert(k, it.value());
    }
    m_active = shifted;
    if (index >= 0 && index < m_heights.size()) {
        m_heights.removeAt(index);
        m_widths.removeAt(index);
    }
    m_topsDirty = true;
    // The press follows its entry. If the pressed entry itself is gone, -1 makes the release tap
    // nothing.
    if (m_pressIndex == index)
        m_pressIndex = -1;
    else if (m_pressIndex > index)
        m_pressIndex--;
    const int previous = m_selectedIndex;
    if (m_selectedIndex == index)
        m_selectedIndex = -1;
    else if (m_selectedIndex > index)
        m_selectedIndex--;
    finishDataChange(previous, false);
}

// syncRows leaves rows that are already bound untouched, so a row on show gets its new item here.
// The selected index does not move, so the flag passed to finishDataChange is what makes it emit.
void List::onItemReplaced(int index)
{
    if (index >= 0 && index < m_heights.size()) {
        m_heights[index] = -1;
        m_widths[index] = -1;
    }
    m_topsDirty = true;
    if (ListItemRenderer *r = m_active.value(index))
        r->setData(itemAt(index));
    finishDataChange(m_selectedIndex, index == m_selectedIndex && index >= 0);
}

// Nothing tells which entries survived, so rows and sizes are dropped. Unlike with a new
// collection, the old index still reaches adjustSelectionAfterDataChange, where a subclass can
// restore it.
void List::onReset()
{
    for (ListItemRenderer *r : std::as_const(m_active))
        releaseRenderer(r);
    m_active.clear();
    forgetItemSizes();
    m_pressIndex = -1;
    const int previous = m_selectedIndex;
    m_selectedIndex = -1;
    finishDataChange(previous, true);
}

// The order matters: the selection is settled before rows take their state from it, the scroll is
// clamped to the new content height before rows are placed, and changed comes last so that slots
// see a finished list.
void List::finishDataChange(int previousSelection, bool selectedItemChanged, bool newData)
{
    // New data keeps nothing of the old selection; a subclass may still choose a default.
    int sel = adjustSelectionAfterDataChange(m_selectedIndex, newData ? -1 : previousSelection);
    if (sel >= itemCount() || !m_selectable)
        sel = -1;
    m_selectedIndex = sel;
    m_scroll = clampScrollPosition(m_scroll);
    updateGeometry();
    relayout();
    if (m_selectedIndex != previousSelection || (selectedItemChanged && m_selectedIndex >= 0))
        emit changed();
}

// ---- rows ------------------------------------------------------------------------------------------------

void List::setItemRendererFactory(ItemRendererFactory factory)
{
    m_factory = std::move(factory);
    destroyRenderers();
    invalidateItemSizes();
}

void List::setItemRendererInitializer(ItemRendererInitializer initializer)
{
    m_initializer = std::move(initializer);
    // Pooled rows and the measuring row are included: a pooled row is not initialized again on
    // reuse, and the measuring row has to come out the same size as the rows on show.
    if (m_initializer)
        forEachRenderer(m_initializer);
    invalidateItemSizes();
}

void List::setItemRendererStyleName(const QString &name)
{
    if (name == m_itemRendererStyleName)
        return;
    m_itemRendererStyleName = name;
    const QStringList names = name.isEmpty() ? QStringList() : QStringList{name};
    auto restyle = [this, &names](ListItemRenderer *r) {
        r->setStyleNames(names);
        if (m_initializer)
            m_initializer(r);
    };
    forEachRenderer(restyle);
    invalidateItemSizes();
}

void List::setItemEnabledFunction(ItemEnabledFunction fn)
{
    m_enabledFn = std::move(fn);
    refreshItemStates();
}

bool List::isItemEnabled(int index) const
{
    if (index < 0 || index >= itemCount())
        return false;
    return !m_enabledFn || m_enabledFn(index);
}

void List::refreshItemStates()
{
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it)
        applyRowState(it.key(), it.value());
}

void List::forgetItemSizes() const
{
    m_heights = QList<int>(itemCount(), -1);
    m_widths = QList<int>(itemCount(), -1);
    m_topsDirty = true;
}

void List::invalidateItemSizes()
{
    forgetItemSizes();
    updateGeometry();
    relayout();
}

ListItemRenderer *List::createRenderer() const
{
    ListItemRenderer *r = m_factory ? m_factory() : nullptr;
    if (!r)
        r = new DefaultListItemRenderer;
    prepareRenderer(r);
    return r;
}

// Measuring is const but may have to build a child widget, hence the cast. The initializer runs
// after ensureInitialized so that it can override the styling, and the row stays hidden until
// syncRows has given it an item.
void List::prepareRenderer(ListItemRenderer *row) const
{
    auto *self = const_cast<List *>(this);
    row->setParent(self);
    row->hide();
    row->setOwner(self);
    if (!m_itemRendererStyleName.isEmpty())
        row->setStyleNames(QStringList{m_itemRendererStyleName});
    row->ensureInitialized();
    if (m_initializer)
        m_initializer(row);
}

ListItemRenderer *List::measurer() const
{
    if (!m_measurer) {
        m_measurer = createRenderer();
        // The spare row only measures; it never takes part in selection or taps.
        m_measurer->setOwner(nullptr);
    }
    return m_measurer;
}

// Resets state, index and item before pooling, so the next entry to use the row inherits nothing.
// m_active is left alone, which lets callers loop over it while releasing; they must drop the
// entry themselves.
void List::releaseRenderer(ListItemRenderer *row)
{
    row->hide();
    row->setDown(false);
    row->setSelectedState(false);
    row->setIndex(-1);
    row->setData(QVariant());
    m_pool.append(row);
}

void List::forEachRenderer(const std::function<void(ListItemRenderer *)> &fn) const
{
    for (ListItemRenderer *r : std::as_const(m_active))
        fn(r);
    for (ListItemRenderer *r : std::as_const(m_pool))
        fn(r);
    if (m_measurer)
        fn(m_measurer);
}

// This can run in a slot of one of these rows, so deletion is deferred with deleteLater, and the
// owner is cleared to detach the row while it waits. The press is dropped along with its row.
void List::destroyRenderers()
{
    auto drop = [](ListItemRenderer *r) {
        r->hide();
        r->setOwner(nullptr);
        r->deleteLater();
    };
    forEachRenderer(drop);
    m_active.clear();
    m_pool.clear();
    m_measurer = nullptr;
    m_pressIndex = -1;
}

void List::applyRowState(int index, ListItemRenderer *row)
{
    row->setSelectedState(index == m_selectedIndex);
    row->setEnabled(isItemEnabled(index));
    row->setDown(m_pressed && !m_dragging && !m_tapCancelled && index == m_pressIndex &&
                 isItemEnabled(index));
}

// Rows leaving the view are released before new ones are bound, so scrolling reuses widgets: going
// from rows 0 to 4 to rows 1 to 5, the widget of 0 returns to the pool and is taken for 5.
void List::syncRows(const QList<int> &indices)
{
    const QSet<int> wanted(indices.cbegin(), indices.cend());
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (!wanted.contains(it.key())) {
            releaseRenderer(it.value());
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    for (int i : indices) {
        if (m_active.contains(i))
            continue;
        ListItemRenderer *r = m_pool.isEmpty() ? createRenderer() : m_pool.takeLast();
        r->setIndex(i);
        r->setData(itemAt(i));
        m_active.insert(i, r);
    }
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it) {
        applyRowState(it.key(), it.value());
        it.value()->show();
    }
}

ListItemRenderer *List::itemRendererAt(int index) const
{
    return m_active.value(index, nullptr);
}

QList<ListItemRenderer *> List::itemRenderers() const
{
    QList<int> keys = m_active.keys();
    std::sort(keys.begin(), keys.end());
    QList<ListItemRenderer *> rows;
    for (int k : keys)
        rows.append(m_active.value(k));
    return rows;
}

int List::indexAt(const QPoint &pos) const
{
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it)
        if (it.value()->geometry().contains(pos))
            return it.key();
    return -1;
}

QRect List::itemRect(int index) const
{
    if (index < 0 || index >= itemCount())
        return {};
    if (ListItemRenderer *r = m_active.value(index))
        return r->geometry();
    const int y = qRound(m_padTop - m_scroll) + itemTop(index);
    return QRect(qRound(m_padLeft), y, rowWidth(), itemHeight(index));
}

// ---- measuring -------------------------------------------------------------------------------------------

int List::rowWidth() const
{
    return qMax(0, width() - qRound(m_padLeft) - qRound(m_padRight));
}

// Entries still marked -1 are measured with the spare row and the rest stay cached, so a single
// insert costs one measurement. Tops are summed again only when marked dirty.
void List::ensureMeasured() const
{
    const int n = itemCount();
    if (m_heights.size() != n)
        forgetItemSizes();
    if (n == 0) {
        m_tops.clear();
        m_topsDirty = false;
        return;
    }
    ListItemRenderer *m = measurer();
    const int w = rowWidth();
    const bool hfw = m->hasHeightForWidth();
    // Only rows whose height depends on their width need measuring again after a width change.
    if (hfw && w != m_measuredRowWidth) {
        m_heights.fill(-1);
        m_topsDirty = true;
    }
    m_measuredRowWidth = w;
    for (int i = 0; i < n; ++i) {
        if (m_heights[i] >= 0 && m_widths[i] >= 0)
            continue;
        m->setIndex(i);
        m->setData(m_data->variantAt(i));
        const QSize hint = m->sizeHint().expandedTo(m->minimumSize()).boundedTo(m->maximumSize());
        m_widths[i] = qMax(0, hint.width());
        int h = hint.height();
        if (m->hasHeightForWidth() && w > 0)
            h = qBound(m->minimumHeight(), m->heightForWidth(w), m->maximumHeight());
        m_heights[i] = qMax(0, h);
        m_topsDirty = true;
    }
    if (m_topsDirty) {
        m_tops.resize(n);
        // Positions are summed in qreal and rounded one by one, so a fractional gap builds up no
        // error: heights of 10 with a gap of 0.5 give tops 0, 11, 21, 32.
        qreal y = 0;
        for (int i = 0; i < n; ++i) {
            m_tops[i] = qRound(y);
            y += m_heights[i] + m_gap;
        }
        m_topsDirty = false;
    }
}

int List::itemHeight(int index) const
{
    ensureMeasured();
    return index >= 0 && index < m_heights.size() ? m_heights[index] : 0;
}

int List::itemNaturalWidth(int index) const
{
    ensureMeasured();
    return index >= 0 && index < m_widths.size() ? m_widths[index] : 0;
}

int List::itemTop(int index) const
{
    ensureMeasured();
    return index >= 0 && index < m_tops.size() ? m_tops[index] : 0;
}

// No gap follows the last row: three rows of 20 with a gap of 5 put the last top at 50 and the
// content at 70 plus paddings.
int List::contentHeight() const
{
    ensureMeasured();
    const int n = itemCount();
    const qreal rows = n > 0 ? m_tops[n - 1] + m_heights[n - 1] : 0;
    return qMax(0, qRound(m_padTop + rows + m_padBottom));
}

QSize List::sizeHint() const
{
    ensureMeasured();
    const int n = itemCount();
    int w = 0;
    for (int i = 0; i < n; ++i)
        w = qMax(w, m_widths[i]);
    qreal h = m_padTop + m_padBottom;
    if (m_requestedRowCount > 0) {
        qreal rows = 0;
        // Entries missing from a short list count as tall as the first row: 5 requested rows, 3
        // entries of 20 and a gap of 2 give 100 + 8 = 108 plus paddings. An empty list measures
        // the spare row without an item.
        int typical = n > 0 ? m_heights[0] : -1;
        if (typical < 0) {
            ListItemRenderer *m = measurer();
            m->setIndex(-1);
            m->setData(QVariant());
            typical = qMax(0, m->sizeHint().expandedTo(m->minimumSize()).height());
        }
        for (int i = 0; i < m_requestedRowCount; ++i)
            rows += i < n ? m_heights[i] : typical;
        h += rows + m_gap * (m_requestedRowCount - 1);
    } else if (n > 0) {
        h += m_tops[n - 1] + m_heights[n - 1];
    }
    w += qRound(m_padLeft + m_padRight);
    return QSize(qMax(0, w), qMin(maximumHeight(), qMax(0, int(std::ceil(h)))));
}

QSize List::minimumSizeHint() const
{
    return QSize(0, 0);
}

// ---- layout ----------------------------------------------------------------------------------------------

void List::relayout()
{
    layoutItems();
    update();
}

void List::layoutItems()
{
    // Rows are built once the list has been styled, so they get the factory and style its styling sets.
    if (!isInitialized())
        return;
    ensureMeasured();
    const int n = itemCount();
    const qreal origin = m_padTop - m_scroll;
    const int view = height();
    QList<int> visible;
    if (n > 0 && view > 0) {
        // First row whose bottom lies below the top edge.
        int lo = 0, hi = n;
        // The binary search relies on row bottoms growing with the index. With rows of 20, no gap
        // or padding, a scroll of 50 and a view of 60, row 1 ends at -10 and row 2 at 10, so lo
        // stops at 2 and the next loop collects rows 2 to 5.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (origin + m_tops[mid] + m_heights[mid] <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (int i = lo; i < n && origin + m_tops[i] < view; ++i)
            if (m_heights[i] > 0)
                visible.append(i);
    }
    syncRows(visible);
    const int x = qRound(m_padLeft);
    const int w = rowWidth();
    for (int i : std::as_const(visible))
        m_active.value(i)->setGeometry(x, qRound(origin + m_tops[i]), w, m_heights[i]);
}

// Gap and padding setters come here as well. Tops depend on the gap, while measured heights are
// kept; if new padding changes the row width, ensureMeasured notices it.
void List::styleChanged()
{
    m_topsDirty = true;
    updateGeometry();
    relayout();
}

void List::resizeEvent(QResizeEvent *e)
{
    KitBase<QWidget>::resizeEvent(e);
    // Growing the list shrinks the scroll range: with 300 of content, going from a height of 100
    // to 150 pulls a scroll of 200 back to 150.
    m_scroll = clampScrollPosition(m_scroll);
    relayout();
    applyPendingScroll();
}

void List::showEvent(QShowEvent *e)
{
    KitBase<QWidget>::showEvent(e);
    relayout();
    applyPendingScroll();
}

void List::changeEvent(QEvent *e)
{
    KitBase<QWidget>::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        setPressedIndex(-1);
        m_pressed = false;
        update();
    }
}

void List::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const Skin skin = backgroundSkin();
    Kit::drawSkin(p, rect(), skin, Kit::effectiveAlpha(this));
}

// ---- look ------------------------------------------------------------------------------------------------

Skin List::backgroundSkin() const
{
    if (m_backgroundSkin)
        return *m_backgroundSkin;
    return Skin::color(0xFFFFFF);
}

void List::setBackgroundSkin(const Skin &skin)
{
    m_backgroundSkin = skin;
    update();
}

void List::setPadding(qreal all)
{
    setPaddings(all, all, all, all);
}

void List::setPaddings(qreal top, qreal right, qreal bottom, qreal left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    styleChanged();
}

void List::setPaddingTop(qreal v)
{
    setPaddings(v, m_padRight, m_padBottom, m_padLeft);
}
void List::setPaddingRight(qreal v)
{
    setPaddings(m_padTop, v, m_padBottom, m_padLeft);
}
void List::setPaddingBottom(qreal v)
{
    setPaddings(m_padTop, m_padRight, v, m_padLeft);
}
void List::setPaddingLeft(qreal v)
{
    setPaddings(m_padTop, m_padRight, m_padBottom, v);
}

void List::setGap(qreal gap)
{
    m_gap = gap;
    styleChanged();
}

void List::setMaxHeight(int height)
{
    setMaximumHeight(qMax(0, height));
    updateGeometry();
}

void List::setRequestedRowCount(int rows)
{
    m_requestedRowCount = qMax(0, rows);
    updateGeometry();
}

// ---- selection -------------------------------------------------------------------------------------------

void List::setSelectable(bool selectable)
{
    if (selectable == m_selectable)
        return;
    m_selectable = selectable;
    // Bypasses setSelectedIndex, which would refuse now that the list is no longer selectable.
    if (!m_selectable)
        setSelectionInternal(-1, true);
}

void List::setSelectedIndex(int index)
{
    if (!m_selectable)
        return;
    setSelectionInternal(index, true);
}

// Rows get their new state before changed is emitted, so a slot finds index and rows in agreement.
// Selecting the current index again emits nothing.
void List::setSelectionInternal(int index, bool notify)
{
    if (index < 0 || index >= itemCount())
        index = -1;
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    refreshItemStates();
    if (notify)
        emit changed();
}

QVariant List::selectedItem() const
{
    return m_selectedIndex >= 0 ? itemAt(m_selectedIndex) : QVariant();
}

void List::setSelectedItem(const QVariant &item)
{
    const int n = itemCount();
    for (int i = 0; i < n; ++i)
        if (itemAt(i) == item) {
            setSelectedIndex(i);
            return;
        }
    setSelectedIndex(-1);
}

// A row can only clear a selection it holds itself; a deselect request from another row is ignored
// and leaves the current choice alone.
void List::rendererRequestsSelection(ListItemRenderer *row, bool selected)
{
    if (selected)
        setSelectedIndex(row->index());
    else if (row->index() == m_selectedIndex)
        setSelectedIndex(-1);
}

void List::tapItem(int index)
{
    if (index < 0 || index >= itemCount() || !isEnabled() || !isItemEnabled(index))
        return;
    itemTapped(index);
}

void List::itemTapped(int index)
{
    // Slots of the row's triggered signal or of changed may delete the list, so the guard is
    // tested after each one before members are touched again.
    QPointer<List> guard(this);
    if (ListItemRenderer *r = m_active.value(index))
        emit r->triggered();
    if (!guard)
        return;
    setSelectedIndex(index);
    if (!guard)
        return;
    emit triggered(index);
}

// ---- scrolling -------------------------------------------------------------------------------------------

qreal List::maxScrollPosition() const
{
    return qMax(0, contentHeight() - height());
}

qreal List::clampScrollPosition(qreal position) const
{
    return qBound(0.0, position, qreal(maxScrollPosition()));
}

void List::setScrollPosition(qreal position)
{
    const qreal p = clampScrollPosition(position);
    // qFuzzyCompare does not work near zero, so both sides are shifted by 1. Skipping equal
    // positions spares a relayout while a drag pulls past either end.
    if (qFuzzyCompare(p + 1.0, m_scroll + 1.0))
        return;
    m_scroll = p;
    relayout();
}

void List::setScrollDuration(double seconds)
{
    m_scrollDuration = qMax(0.0, seconds);
}

void List::stopScrollAnimation()
{
    if (m_scrollAnimation) {
        m_scrollAnimation->stop();
        m_scrollAnimation->deleteLater();
    }
    m_scrollAnimation = nullptr;
}

void List::scrollTo(qreal position, bool animated)
{
    stopScrollAnimation();
    const qreal target = position;
    // A hidden list or a duration of 0 jumps straight to the target. Otherwise each animation step
    // goes through setScrollPosition, which clamps it and moves the rows.
    if (!animated || m_scrollDuration <= 0 || !isVisible()) {
        setScrollPosition(target);
        return;
    }
    m_scrollAnimation = Tween::tween(this, m_scroll, target, m_scrollDuration,
                                     [this](const QVariant &v) { setScrollPosition(v.toReal()); });
}

void List::scrollToIndex(int index, bool animated)
{
    if (index < 0 || index >= itemCount())
        return;
    // A list not yet shown may still change its height, so the index is remembered for
    // applyPendingScroll, while the scroll below is done anyway with the current height.
    if (!isVisible())
        m_pendingScrollIndex = index;
    const int n = itemCount();
    const qreal top = m_padTop + itemTop(index);
    const qreal bottom = top + itemHeight(index);
    const qreal view = height();
    qreal target = m_scroll;
    // The list moves by the smallest amount: without padding, in a view of 100 at scroll 0, a row
    // from 150 to 180 gives a target of 80. The first row also brings the top padding into view,
    // and the last one the bottom padding.
    if (top - (index == 0 ? m_padTop : 0) < m_scroll)
        target = top - (index == 0 ? m_padTop : 0);
    else if (bottom + (index == n - 1 ? m_padBottom : 0) > m_scroll + view)
        target = bottom + (index == n - 1 ? m_padBottom : 0) - view;
    scrollTo(clampScrollPosition(target), animated);
}

void List::applyPendingScroll()
{
    if (m_pendingScrollIndex < 0 || !isVisible())
        return;
    const int index = m_pendingScrollIndex;
    m_pendingScrollIndex = -1;
    scrollToIndex(index, false);
}

void List::wheelScroll(qreal pixels)
{
    setScrollPosition(m_scroll + pixels);
}

void List::wheelEvent(QWheelEvent *e)
{
    qreal pixels = -e->pixelDelta().y();
    // Without a pixel delta the wheel angle is used, where 120 is one notch: at 3 lines per notch
    // and a scale of 1, one notch towards the user gives 1 * 3 * 20 = 60 pixels down.
    if (qFuzzyIsNull(pixels))
        pixels = -e->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * 20.0 * Kit::scale();
    const qreal before = m_scroll;
    stopScrollAnimation();
    wheelScroll(pixels);
    // An event that did not move the list stays unaccepted, so a parent can scroll once the list
    // is at its end.
    e->setAccepted(!qFuzzyCompare(before + 1.0, m_scroll + 1.0));
}

// ---- touch -----------------------------------------------------------------------------------------------

void List::setPressedIndex(int index)
{
    m_pressIndex = index;
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it)
        it.value()->setDown(m_pressed && !m_dragging && !m_tapCancelled && it.key() == m_pressIndex &&
                            isItemEnabled(it.key()));
}

void List::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    stopScrollAnimation();
    m_pressed = true;
    m_dragging = false;
    m_tapCancelled = false;
    m_pressPos = e->position();
    // Drags are measured from this start, not from the previous move, so clamping at an end adds
    // no drift.
    m_pressScroll = m_scroll;
    setPressedIndex(indexAt(e->position().toPoint()));
    e->accept();
}

void List::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressed)
        return e->ignore();
    const QPointF d = e->position() - m_pressPos;
    const int threshold = QApplication::startDragDistance();
    if (!m_dragging && !m_tapCancelled && (qAbs(d.x()) >= threshold || qAbs(d.y()) >= threshold)) {
        // A movement is no tap any more; a mostly vertical one scrolls the list.
        m_tapCancelled = true;
        // The direction is decided once per press: with a threshold of 10, a first move of (3, 12)
        // starts a drag, while (12, 3) only cancels the tap, and later moves cannot turn it into a
        // drag.
        m_dragging = qAbs(d.y()) >= qAbs(d.x());
        setPressedIndex(m_pressIndex);
    }
    if (m_dragging)
        setScrollPosition(m_pressScroll - d.y());
    e->accept();
}

void List::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_pressed)
        return e->ignore();
    // The press state is copied and cleared before a hook or signal runs, since a tap can change
    // the list or delete it.
    const bool wasDrag = m_dragging;
    const bool tap = !m_dragging && !m_tapCancelled;
    const int index = m_pressIndex;
    m_pressed = false;
    m_dragging = false;
    m_tapCancelled = false;
    setPressedIndex(-1);
    e->accept();
    if (wasDrag) {
        dragFinished();
        return;
    }
    // The pointer must come up over the entry it went down on. No member is touched after tapItem,
    // as its slots may have deleted the list.
    if (tap && index >= 0 && indexAt(e->position().toPoint()) == index)
        tapItem(index);
}
