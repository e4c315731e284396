/*
 * Lays out the visible entries as one column and returns the size that column needs, for both
 * measuring and placing. Widths are settled first because a height can depend on the width; the
 * height left over is then shared among stretched entries, and items move only when `apply` is
 * set. A negative width or height in `rect` means that side is unbounded.
 */
#include "kit/VerticalLayout.h"

VerticalLayout::VerticalLayout(QWidget *parent) : KitLayout(parent) {}

QSizeF VerticalLayout::doLayout(const QRectF &rect, bool apply) const
{
    const QList<Entry> entries = visibleEntries();
    const int n = int(entries.size());
    const bool boundedW = rect.width() >= 0;
    const bool boundedH = rect.height() >= 0;
    const qreal innerW = boundedW ? qMax<qreal>(0, rect.width() - m_padLeft - m_padRight) : -1;
    const qreal innerH = boundedH ? rect.height() - m_padTop - m_padBottom : -1;

    QList<qreal> widths(n), heights(n);
    qreal fixed = 0, stretchSum = 0, maxW = 0;
    for (int i = 0; i < n; ++i) {
        const QLayoutItem *item = entries.at(i).item;
        const QSizeF hint = hintOf(item);
        qreal w = hint.width();
        if (boundedW)
            w = m_hAlign == HorizontalAlign::Justify ? innerW : qMin(w, innerW);
        // The item's own limits win over the area: with an inner width of 100 and a minimum of
        // 120, the child is 120 wide.
        w = qBound<qreal>(item->minimumSize().width(), w, item->maximumSize().width());
        widths[i] = w;
        heights[i] = heightAt(item, w);
        maxW = qMax(maxW, w);
        // Without a height limit there is nothing to share, so a stretched child counts with its
        // hinted height like the others.
        if (boundedH && entries.at(i).stretch > 0)
            stretchSum += entries.at(i).stretch;
        else
            fixed += heights[i];
    }
    const qreal gaps = n > 1 ? m_gap * (n - 1) : 0;
    if (stretchSum > 0) {
        // With an inner height of 300, fixed heights of 100 and two gaps of 10, the room is 180;
        // stretches 1 and 2 get 60 and 120 before their own limits apply.
        const qreal room = innerH - fixed - gaps;
        for (int i = 0; i < n; ++i)
            if (entries.at(i).stretch > 0) {
                const QLayoutItem *item = entries.at(i).item;
                heights[i] =
                    qBound<qreal>(item->minimumSize().height(), room * entries.at(i).stretch / stretchSum,
                                  item->maximumSize().height());
            }
    }
    qreal total = gaps;
    for (qreal h : heights)
        total += h;

    if (apply) {
        qreal y = rect.top() + m_padTop;
        const qreal extra = boundedH ? innerH - total : 0;
        if (stretchSum <= 0 && extra > 0) {
            if (m_vAlign == VerticalAlign::Middle)
                y += extra / 2;
            else if (m_vAlign == VerticalAlign::Bottom)
                y += extra;
        }
        const qreal left = rect.left() + m_padLeft;
        // In an unbounded width, children align against the widest one.
        const qreal areaW = boundedW ? innerW : maxW;
        for (int i = 0; i < n; ++i) {
            qreal x = left;
            if (m_hAlign == HorizontalAlign::Center)
                x += (areaW - widths[i]) / 2;
            else if (m_hAlign == HorizontalAlign::Right)
                x += areaW - widths[i];
            place(entries.at(i).item, QRectF(x, y, widths[i], heights[i]));
            y += heights[i] + m_gap;
        }
    }
    return QSizeF(maxW + m_padLeft + m_padRight, total + m_padTop + m_padBottom);
}
