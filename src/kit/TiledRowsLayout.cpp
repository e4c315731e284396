/*
 * Arranges the visible children in a grid of equally sized tiles. The setters store a value and
 * invalidate the layout; doLayout then does all the work, both for measuring (apply false) and for
 * placing (apply true), so the two cannot disagree. It finds the tile size from the largest hint,
 * then the column count, then the grid size, and last the position of each child.
 */
#include "kit/TiledRowsLayout.h"

#include <cmath>

TiledRowsLayout::TiledRowsLayout(QWidget *parent) : KitLayout(parent) {}

void TiledRowsLayout::setGap(qreal gap)
{
    m_verticalGap = gap;
    KitLayout::setGap(gap);
}

// Leaves the vertical gap alone, so a later setGap overrides both.
void TiledRowsLayout::setHorizontalGap(qreal gap)
{
    KitLayout::setGap(gap);
}

void TiledRowsLayout::setVerticalGap(qreal gap)
{
    m_verticalGap = gap;
    invalidate();
}

void TiledRowsLayout::setRequestedColumnCount(int columns)
{
    // 0 means as many columns as fit; negative values are treated the same.
    m_columns = qMax(0, columns);
    invalidate();
}

void TiledRowsLayout::setUseSquareTiles(bool on)
{
    m_square = on;
    invalidate();
}

void TiledRowsLayout::setTileHorizontalAlign(HorizontalAlign align)
{
    m_tileHAlign = align;
    invalidate();
}

void TiledRowsLayout::setTileVerticalAlign(VerticalAlign align)
{
    m_tileVAlign = align;
    invalidate();
}

// A negative width or height in `rect` means that direction is unbounded. The result is the size
// the grid needs with padding, not the size of `rect`.
QSizeF TiledRowsLayout::doLayout(const QRectF &rect, bool apply) const
{
    const QList<Entry> entries = visibleEntries();
    const int n = int(entries.size());
    if (n == 0)
        return QSizeF(m_padLeft + m_padRight, m_padTop + m_padBottom);
    qreal tileW = 0, tileH = 0;
    for (const Entry &e : entries) {
        const QSizeF h = hintOf(e.item);
        tileW = qMax(tileW, h.width());
        tileH = qMax(tileH, h.height());
    }
    if (m_square)
        tileW = tileH = qMax(tileW, tileH);
    const bool boundedW = rect.width() >= 0;
    const bool boundedH = rect.height() >= 0;
    const qreal innerW = boundedW ? rect.width() - m_padLeft - m_padRight : -1;
    const qreal innerH = boundedH ? rect.height() - m_padTop - m_padBottom : -1;
    const qreal hGap = m_gap, vGap = m_verticalGap;

    int cols = m_columns;
    // n tiles have only n - 1 gaps, so one gap is added to the width before dividing: 320 wide
    // with tiles of 100 and gaps of 10 gives 330 / 110 = 3. Unbounded width puts all children in
    // one row.
    if (cols <= 0)
        cols = boundedW && tileW + hGap > 0 ? int(std::floor((innerW + hGap) / (tileW + hGap))) : n;
    // At least one column, even when a tile is wider than the space, and no more columns than
    // children, so that empty columns don't count in the alignment.
    cols = qBound(1, cols, n);
    // Rounds up: 7 children in 3 columns take 3 rows.
    const int rows = (n + cols - 1) / cols;
    const qreal gridW = cols * tileW + (cols - 1) * hGap;
    const qreal gridH = rows * tileH + (rows - 1) * vGap;

    if (apply) {
        qreal x0 = rect.left() + m_padLeft, y0 = rect.top() + m_padTop;
        // A grid larger than the space is not shifted; it starts at the padding and runs over the
        // far edge.
        if (boundedW && innerW > gridW) {
            if (m_hAlign == HorizontalAlign::Center)
                x0 += (innerW - gridW) / 2;
            else if (m_hAlign == HorizontalAlign::Right)
                x0 += innerW - gridW;
        }
        if (boundedH && innerH > gridH) {
            if (m_vAlign == VerticalAlign::Middle)
                y0 += (innerH - gridH) / 2;
            else if (m_vAlign == VerticalAlign::Bottom)
                y0 += innerH - gridH;
        }
        for (int i = 0; i < n; ++i) {
            const QLayoutItem *item = entries.at(i).item;
            const qreal tx = x0 + (i % cols) * (tileW + hGap);
            const qreal ty = y0 + (i / cols) * (tileH + vGap);
            const QSizeF hint = hintOf(item);
            // Only Justify stretches the child. Otherwise it keeps its hint: 60 wide in a tile of
            // 100 is moved by 20 for Center and 40 for Right.
            const qreal w = m_tileHAlign == HorizontalAlign::Justify ? tileW : hint.width();
            const qreal h = m_tileVAlign == VerticalAlign::Justify ? tileH : hint.height();
            qreal x = tx, y = ty;
            if (m_tileHAlign == HorizontalAlign::Center)
                x += (tileW - w) / 2;
            else if (m_tileHAlign == HorizontalAlign::Right)
                x += tileW - w;
            if (m_tileVAlign == VerticalAlign::Middle)
                y += (tileH - h) / 2;
            else if (m_tileVAlign == VerticalAlign::Bottom)
                y += tileH - h;
            place(entries.at(i).item, QRectF(x, y, w, h));
        }
    }
    return QSizeF(gridW + m_padLeft + m_padRight, gridH + m_padTop + m_padBottom);
}
