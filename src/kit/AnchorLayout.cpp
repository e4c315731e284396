/*
 * Computes child geometry and the layout's own size in one routine, doLayout(), from anchors kept
 * in a hash keyed by widget. A first pass settles each width and x and collects the largest room
 * needed; a second, run only when applying, settles heights and places the items. Widths come
 * first because a child's height is asked at its final width. A negative width or height of the
 * given rectangle means that direction is unbounded.
 */
#include "kit/AnchorLayout.h"

#include <QWidget>

AnchorLayout::AnchorLayout(QWidget *parent) : KitLayout(parent) {}

void AnchorLayout::addWidget(QWidget *w, const Anchors &anchors)
{
    m_anchors.insert(w, anchors);
    QLayout::addWidget(w);
}

void AnchorLayout::setAnchors(QWidget *w, const Anchors &anchors)
{
    m_anchors.insert(w, anchors);
    invalidate();
}

QLayoutItem *AnchorLayout::takeAt(int index)
{
    QLayoutItem *item = KitLayout::takeAt(index);
    // An entry left behind could be picked up by a later widget created at the same address.
    if (item && item->widget())
        m_anchors.remove(item->widget());
    return item;
}

QSizeF AnchorLayout::doLayout(const QRectF &rect, bool apply) const
{
    const QList<Entry> entries = visibleEntries();
    const bool boundedW = rect.width() >= 0;
    const bool boundedH = rect.height() >= 0;
    const qreal innerW = boundedW ? rect.width() - m_padLeft - m_padRight : -1;
    const qreal innerH = boundedH ? rect.height() - m_padTop - m_padBottom : -1;

    struct Placed
    {
        QLayoutItem *item;
        qreal x, w;
    };
    QList<Placed> placed;
    qreal needW = 0, needH = 0;
    for (const Entry &e : entries) {
        const Anchors a = m_anchors.value(e.item->widget());
        const QLayoutItem *item = e.item;
        const QSizeF hint = hintOf(item);
        qreal w = hint.width();
        if (boundedW) {
            // Inner width 300 with left 10 and right 20 gives 270; percentWidth 50 would give 150.
            if (a.left && a.right)
                w = innerW - *a.left - *a.right;
            else if (a.percentWidth)
                w = innerW * *a.percentWidth / 100.0;
        }
        // The size limits win over the anchors, so a stretched child may end short of its right
        // anchor.
        w = qBound<qreal>(item->minimumSize().width(), w, item->maximumSize().width());
        // A percentage is a share of the room and asks for none itself, so only its margins count.
        needW = qMax(needW, a.left.value_or(0) + (a.percentWidth && !(a.left && a.right) ? 0 : w) +
                                a.right.value_or(0));
        qreal x = 0;
        if (boundedW) {
            if (a.left)
                x = *a.left;
            else if (a.right)
                x = innerW - *a.right - w;
            else if (a.horizontalCenter)
                x = (innerW - w) / 2 + *a.horizontalCenter;
        }
        placed.append({e.item, x, w});
        const qreal h = heightAt(item, w);
        needH = qMax(needH, a.top.value_or(0) + (a.percentHeight && !(a.top && a.bottom) ? 0 : h) +
                                a.bottom.value_or(0));
    }
    if (apply) {
        // With no height given, the largest need found in the first pass serves as the area for
        // bottom, centre and percent anchors.
        const qreal areaH = boundedH ? innerH : needH;
        for (const Placed &p : placed) {
            const Anchors a = m_anchors.value(p.item->widget());
            qreal h = heightAt(p.item, p.w);
            if (a.top && a.bottom)
                h = areaH - *a.top - *a.bottom;
            else if (a.percentHeight)
                h = areaH * *a.percentHeight / 100.0;
            h = qBound<qreal>(p.item->minimumSize().height(), h, p.item->maximumSize().height());
            qreal y = 0;
            // An area of 200, bottom 20 and h 50 give y = 130; top wins when both are set.
            if (a.top)
                y = *a.top;
            else if (a.bottom)
                y = areaH - *a.bottom - h;
            else if (a.verticalCenter)
                y = (areaH - h) / 2 + *a.verticalCenter;
            place(p.item, QRectF(rect.left() + m_padLeft + p.x, rect.top() + m_padTop + y, p.w, h));
        }
    }
    return QSizeF(needW + m_padLeft + m_padRight, needH + m_padTop + m_padBottom);
}
