#include "kit/HorizontalLayout.h"

HorizontalLayout::HorizontalLayout(QWidget *parent) : KitLayout(parent) {}

QSizeF HorizontalLayout::doLayout(const QRectF &rect, bool apply) const
{
    const QList<Entry> entries = visibleEntries();
    const int n = int(entries.size());
    const bool boundedW = rect.width() >= 0;
    const bool boundedH = rect.height() >= 0;
    const qreal innerW = boundedW ? rect.width() - m_padLeft - m_padRight : -1;
    const qreal innerH = boundedH ? qMax<qreal>(0, rect.height() - m_padTop - m_padBottom) : -1;

    QList<qreal> widths(n), heights(n);
    qreal fixed = 0, stretchSum = 0;
    for (int i = 0; i < n; ++i) {
        widths[i] = hintOf(entries.at(i).item).width();
        if (boundedW && entries.at(i).stretch > 0)
            stretchSum += entries.at(i).stretch;
        else
            fixed += widths[i];
    }
    const qreal gaps = n > 1 ? m_gap * (n - 1) : 0;
    if (stretchSum > 0) {
        const qreal room = innerW - fixed - gaps;
        for (int i = 0; i < n; ++i)
            if (entries.at(i).stretch > 0) {
                const QLayoutItem *item = entries.at(i).item;
                widths[i] =
                    qBound<qreal>(item->minimumSize().width(), room * entries.at(i).stretch / stretchSum,
                                  item->maximumSize().width());
            }
    }
    qreal total = gaps, maxH = 0;
    for (int i = 0; i < n; ++i) {
        total += widths[i];
        const QLayoutItem *item = entries.at(i).item;
        qreal h = heightAt(item, widths[i]);
        if (boundedH && m_vAlign == VerticalAlign::Justify)
            h = qBound<qreal>(item->minimumSize().height(), innerH, item->maximumSize().height());
        heights[i] = h;
        maxH = qMax(maxH, h);
    }

    if (apply) {
        qreal x = rect.left() + m_padLeft;
        const qreal extra = boundedW ? innerW - total : 0;
        if (stretchSum <= 0 && extra > 0) {
            if (m_hAlign == HorizontalAlign::Center)
                x += extra / 2;
            else if (m_hAlign == HorizontalAlign::Right)
                x += extra;
        }
        const qreal top = rect.top() + m_padTop;
        const qreal areaH = boundedH ? innerH : maxH;
        for (int i = 0; i < n; ++i) {
            qreal y = top;
            if (m_vAlign == VerticalAlign::Middle)
                y += (areaH - heights[i]) / 2;
            else if (m_vAlign == VerticalAlign::Bottom)
                y += areaH - heights[i];
            place(entries.at(i).item, QRectF(x, y, widths[i], heights[i]));
            x += widths[i] + m_gap;
        }
    }
    return QSizeF(total + m_padLeft + m_padRight, maxH + m_padTop + m_padBottom);
}
