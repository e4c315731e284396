/*
 * Arranges the items as a grid of equal tiles and keeps a selection of its own beside the base
 * list's. All geometry comes from the list width, the tile size and the gap: the column count
 * gives the total height and each tile's rectangle, and scrolling and layout both build on those.
 * Layout first works out which indices are in view, has the base class provide tiles for them and
 * then places these. A selection change is written to m_selected first, then drawn on the existing
 * tiles, and only then announced.
 */
#include "components/ContentList.h"

#include "components/renderer/ContentRenderer.h"
#include "kit/ListItemRenderer.h"

#include <algorithm>

ContentList::ContentList(QWidget *parent) : List(parent)
{
    setAccessibleName(QStringLiteral("Content"));
    // The list's own single selection stays unused: the tiles' selection is kept here.
    List::setSelectable(false);
    setItemRendererFactory([] { return new ContentRenderer(); });
    setBackgroundSkin(Skin::none());
}

ContentList::~ContentList() = default;

void ContentList::setIsSelectable(bool on)
{
    if (on == m_isSelectable)
        return;
    // The mode and the cleared set must both be stored before the tiles redraw and listeners run,
    // because both read them back.
    m_isSelectable = on;
    if (!on)
        m_selected.clear();
    drawSelectionStates();
    refreshItemStates();
    emit changed();
}

QList<int> ContentList::selectedIndices() const
{
    // A QSet has no defined order, so the indices are sorted to give callers a stable result.
    QList<int> out(m_selected.cbegin(), m_selected.cend());
    std::sort(out.begin(), out.end());
    return out;
}

bool ContentList::canSelect(int index) const
{
    // The range check comes first because the item is read by index below.
    if (index < 0 || index >= itemCount())
        return false;
    return ContentRenderer::canBeSelected(itemAt(index).value<XmlElement>().node());
}

bool ContentList::toggleIndex(int index)
{
    if (!m_isSelectable || !canSelect(index))
        return false;
    // A selected tile is deselected in single mode too, so the selection can become empty.
    // Clearing happens only when another tile is added.
    if (m_selected.contains(index)) {
        m_selected.remove(index);
    } else {
        if (!m_multiple)
            m_selected.clear();
        m_selected.insert(index);
    }
    drawSelectionStates();
    emit changed();
    return true;
}

void ContentList::itemTapped(int index)
{
    if (m_isSelectable) {
        toggleIndex(index);
        return;
    }
    List::itemTapped(index);
}

void ContentList::drawSelectionStates()
{
    for (ListItemRenderer *row : itemRenderers())
        if (auto *tile = qobject_cast<ContentRenderer *>(row))
            tile->drawSelectionState(m_selected.contains(tile->index()));
}

void ContentList::setTileSize(const QSize &size)
{
    if (size == m_tileSize)
        return;
    // At least one pixel each way keeps the divisors in columnCount() and layoutItems() above
    // zero, even with a gap of 0.
    m_tileSize = size.expandedTo(QSize(1, 1));
    updateGeometry();
    relayout();
}

void ContentList::setTileGap(int gap)
{
    if (gap == m_tileGap)
        return;
    m_tileGap = qMax(0, gap);
    updateGeometry();
    relayout();
}

int ContentList::columnCount() const
{
    const int tw = m_tileSize.width();
    // One gap is added to the width because n tiles have only n - 1 gaps between them. With 512
    // wide tiles and a gap of 128, a width of 1792 gives 1920 / 640 = 3 columns; a narrower list
    // than one tile still gets one.
    return qMax(1, (width() + m_tileGap) / (tw + m_tileGap));
}

int ContentList::tilesHeight() const
{
    const int n = itemCount();
    if (n == 0)
        return 0;
    // Rounds up so that a partly filled last row counts: 7 items in 3 columns give 9 / 3 = 3 rows.
    const int rows = (n + columnCount() - 1) / columnCount();
    return m_tileGap + rows * m_tileSize.height() + (rows - 1) * m_tileGap + m_tileGap;
}

QRect ContentList::tileRect(int index) const
{
    const int n = itemCount();
    if (index < 0 || index >= n)
        return {};
    const int cols = columnCount();
    const int row = index / cols;
    const int column = index % cols;
    // The last row may hold fewer tiles and is centred by its own count. With 7 items in 3
    // columns, row 2 holds one, so at width 1792 a 512 wide tile starts at x = 640.
    const int inRow = qMin(cols, n - row * cols);
    const int tw = m_tileSize.width();
    const int th = m_tileSize.height();
    const int rowWidth = inRow * tw + (inRow - 1) * m_tileGap;
    const int x = (width() - rowWidth) / 2 + column * (tw + m_tileGap);
    const int y = m_tileGap + row * (th + m_tileGap) - qRound(scrollPosition());
    return QRect(x, y, tw, th);
}

QSize ContentList::sizeHint() const
{
    return QSize(m_tileSize.width() + 2 * m_tileGap, qMin(maximumHeight(), tilesHeight()));
}

qreal ContentList::clampScrollPosition(qreal position) const
{
    return qBound(0.0, position, qreal(qMax(0, tilesHeight() - height())));
}

void ContentList::scrollToIndex(int index, bool animated)
{
    if (index < 0 || index >= itemCount())
        return;
    const QRect r = tileRect(index);
    // tileRect() is relative to the view, so the scroll position is added back to get content
    // coordinates. The gap is included so that the space around the tile scrolls into view with
    // it.
    const qreal top = r.top() + scrollPosition() - m_tileGap;
    // QRect::bottom() is the last pixel inside the rectangle, hence the extra 1.
    const qreal bottom = r.bottom() + 1 + scrollPosition() + m_tileGap;
    qreal target = scrollPosition();
    if (top < target)
        target = top;
    else if (bottom > target + height())
        target = bottom - height();
    scrollTo(clampScrollPosition(target), animated);
}

void ContentList::layoutItems()
{
    if (!isInitialized())
        return;
    const int n = itemCount();
    QList<int> visible;
    if (n > 0 && height() > 0 && width() > 0) {
        // Only the rows that reach into the view get tiles.
        const int cols = columnCount();
        const int th = m_tileSize.height();
        const int scroll = qRound(scrollPosition());
        // This range may include a row of which only the gap is in view; the intersects() test
        // below drops it. With 372 high tiles, a gap of 128 and scroll 1000, firstRow is 872 / 500
        // = 1, but that row ends exactly at 1000.
        const int firstRow = qMax(0, (scroll - m_tileGap) / (th + m_tileGap));
        const int lastRow = qMax(0, (scroll + height() - m_tileGap) / (th + m_tileGap));
        for (int row = firstRow; row <= lastRow; ++row)
            for (int c = 0; c < cols; ++c) {
                const int i = row * cols + c;
                if (i < n && tileRect(i).intersects(rect()))
                    visible.append(i);
            }
    }
    // Must run before the tiles are looked up, since it matches them to the visible indices.
    syncRows(visible);
    for (int i : std::as_const(visible))
        if (ListItemRenderer *r = itemRendererAt(i))
            r->setGeometry(tileRect(i));
    drawSelectionStates();
}
