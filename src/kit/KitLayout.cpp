/*
 * Holds the item list, gap, paddings and alignments that the concrete layouts share, and leaves
 * the arranging to the virtual doLayout(). setGeometry() runs doLayout() with apply true to place
 * items; sizeHint() and heightForWidth() run it with apply false and cache the result. Changes to
 * items or settings go through invalidate(), which drops both caches, so a subclass with settings
 * of its own must call it too.
 */
#include "kit/KitLayout.h"

#include <QWidget>
#include <cmath>

KitLayout::KitLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items but not the widgets in them; those stay with their parent widget.
KitLayout::~KitLayout()
{
    for (const Entry &e : std::as_const(m_entries))
        delete e.item;
}

void KitLayout::addWidget(QWidget *w, qreal stretch)
{
    // Reaches addItem(), which appends the entry with stretch 0; only then can setStretch() find
    // it by its widget.
    QLayout::addWidget(w);
    setStretch(w, stretch);
}

void KitLayout::insertWidget(int index, QWidget *w, qreal stretch)
{
    // Gives w the layout's parent widget and takes it out of a layout it was in, so it runs before
    // the index is checked.
    addChildWidget(w);
    Entry e;
    e.item = new QWidgetItem(w);
    e.stretch = stretch;
    // An index out of range appends: with three entries, both -1 and 7 become 3.
    if (index < 0 || index > m_entries.size())
        index = int(m_entries.size());
    m_entries.insert(index, e);
    invalidate();
}

void KitLayout::setStretch(QWidget *w, qreal stretch)
{
    for (Entry &e : m_entries)
        if (e.item->widget() == w) {
            e.stretch = qMax<qreal>(0, stretch);
            invalidate();
            return;
        }
}

qreal KitLayout::stretch(QWidget *w) const
{
    for (const Entry &e : m_entries)
        if (e.item->widget() == w)
            return e.stretch;
    return 0;
}

void KitLayout::setGap(qreal gap)
{
    m_gap = gap;
    invalidate();
}

void KitLayout::setPaddings(qreal top, qreal right, qreal bottom, qreal left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    invalidate();
}

void KitLayout::setHorizontalAlign(HorizontalAlign align)
{
    m_hAlign = align;
    invalidate();
}

void KitLayout::setVerticalAlign(VerticalAlign align)
{
    m_vAlign = align;
    invalidate();
}

void KitLayout::addItem(QLayoutItem *item)
{
    Entry e;
    e.item = item;
    m_entries.append(e);
    invalidate();
}

QLayoutItem *KitLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

// The caller owns the returned item; null ends a loop that takes index 0 until nothing is left.
QLayoutItem *KitLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries.takeAt(index).item;
    invalidate();
    return item;
}

void KitLayout::invalidate()
{
    m_hintCache = QSize();
    m_hfwWidth = -1;
    QLayout::invalidate();
}

QList<KitLayout::Entry> KitLayout::visibleEntries() const
{
    QList<Entry> out;
    for (const Entry &e : m_entries)
        if (!e.item->isEmpty())
            out.append(e);
    return out;
}

QSizeF KitLayout::hintOf(const QLayoutItem *item)
{
    // The maximum is applied last and wins: hint 50, minimum 80 and maximum 60 give 60.
    return QSizeF(item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize()));
}

qreal KitLayout::heightAt(const QLayoutItem *item, qreal width)
{
    if (item->hasHeightForWidth()) {
        const int h = item->heightForWidth(qMax(0, qRound(width)));
        return qBound<qreal>(item->minimumSize().height(), h, item->maximumSize().height());
    }
    return hintOf(item).height();
}

void KitLayout::place(QLayoutItem *item, const QRectF &r)
{
    // Round the edges, not the sizes, so neighbours meet without gaps or overlaps from rounding.
    const int x1 = qRound(r.left()), y1 = qRound(r.top());
    // For example, neighbours spanning 0 to 10.4 and 10.4 to 20.8 become 0 to 10 and 10 to 21.
    const int x2 = qRound(r.right()), y2 = qRound(r.bottom());
    item->setGeometry(QRect(x1, y1, qMax(0, x2 - x1), qMax(0, y2 - y1)));
}

void KitLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(QRectF(rect), true);
}

QSize KitLayout::sizeHint() const
{
    if (!m_hintCache.isValid()) {
        const QSizeF s = doLayout(QRectF(0, 0, -1, -1), false);
        // Rounded up so that fractional content still fits: 100.2 becomes 101.
        m_hintCache = QSize(qMax(0, qCeil(s.width())), qMax(0, qCeil(s.height())));
    }
    return m_hintCache;
}

QSize KitLayout::minimumSize() const
{
    return QSize(0, 0);
}

bool KitLayout::hasHeightForWidth() const
{
    for (const Entry &e : m_entries)
        if (!e.item->isEmpty() && e.item->hasHeightForWidth())
            return true;
    return false;
}

int KitLayout::heightForWidth(int width) const
{
    // Remembers one width only; asking for another measures again and replaces it.
    if (width != m_hfwWidth) {
        m_hfwWidth = width;
        m_hfwHeight = qMax(0, qCeil(doLayout(QRectF(0, 0, width, -1), false).height()));
    }
    return m_hfwHeight;
}
