/*
 * Maps a scroll position to rows on a wheel: row i is centred in the band at position i times
 * rowHeight(). Selection changes reach onChanged, which stores the band row and scrolls to it;
 * dragFinished and itemTapped set m_animateToSelection beforehand so that this scroll is animated.
 * layoutItems places the rows in view, and while no drag or animation runs it first moves the
 * wheel so that m_bandIndex sits in the band.
 */
#include "kit/SpinnerList.h"

#include "kit/DefaultListItemRenderer.h"

#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {
// The % operator keeps the sign of k, hence the added n: k = -1 with n = 5 gives -1, then 4. n
// must be above 0.
int wrapIndex(qint64 k, int n)
{
    return int(((k % n) + n) % n);
}
} // namespace

SpinnerList::SpinnerList(QWidget *parent) : List(parent)
{
    setAccessibleName(QStringLiteral("Spinner list"));
    setItemRendererStyleName(ITEM_RENDERER_STYLE_NAME);
    // Wheel rows read best centred; a row styling may align them otherwise.
    setItemRendererFactory([] {
        auto *row = new DefaultListItemRenderer;
        row->setHorizontalAlign(Qt::AlignHCenter);
        return row;
    });
    setRequestedRowCount(5);
    // The overlay lies over the rows, so it lets the mouse through to them; its painting is done
    // in eventFilter.
    m_overlay = new QWidget(this);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->installEventFilter(this);
    connect(this, &List::changed, this, &SpinnerList::onChanged);
}

SpinnerList::~SpinnerList() = default;

void SpinnerList::setWraps(bool wraps)
{
    if (wraps == m_wraps)
        return;
    m_wraps = wraps;
    setScrollPosition(positionFor(selectedIndex()));
    relayout();
}

int SpinnerList::rowHeight() const
{
    ensureMeasured();
    const int n = itemCount();
    int h = 0;
    for (int i = 0; i < n; ++i)
        h = qMax(h, itemHeight(i));
    // Without items, or with none that has a height, a scaled default stands in, since other
    // methods divide by the result.
    if (h == 0)
        h = qRound(44 * Kit::scale());
    return h;
}

bool SpinnerList::isWrapping() const
{
    const int n = itemCount();
    const int h = rowHeight();
    // With a view of 200 and rows of 40 this takes 280 / 40 = 7 items.
    const qreal view = height() - paddingTop() - paddingBottom();
    // Repeating needs enough rows that no item is on show twice.
    return m_wraps && n > 0 && qreal(n) * h >= view + 2 * h;
}

Skin SpinnerList::selectionOverlaySkin() const
{
    return m_overlaySkin ? *m_overlaySkin : Skin::color(0x000000, 0.08);
}

void SpinnerList::setSelectionOverlaySkin(const Skin &skin)
{
    m_overlaySkin = skin;
    m_overlay->update();
}

QSize SpinnerList::sizeHint() const
{
    const int w = List::sizeHint().width();
    const int rows = requestedRowCount() > 0 ? requestedRowCount() : 5;
    const qreal h = paddingTop() + paddingBottom() + qreal(rowHeight()) * rows;
    return QSize(w, qMin(maximumHeight(), int(std::ceil(h))));
}

qreal SpinnerList::bandTop() const
{
    const qreal view = height() - paddingTop() - paddingBottom();
    return paddingTop() + (view - rowHeight()) / 2.0;
}

qreal SpinnerList::positionFor(int index) const
{
    const int n = itemCount();
    if (index < 0 || n == 0)
        return 0;
    const int h = rowHeight();
    const qreal base = qreal(index) * h;
    if (!isWrapping())
        return base;
    // The equivalent position closest to where the wheel is, so the wheel turns the short way.
    const qreal cycle = qreal(n) * h;
    // With 10 rows of 40 the cycle is 400; from position 390, row 0 has base 0 and k =
    // round(0.975) = 1, so the target is 400, 10 ahead instead of 390 back. The result may lie
    // outside 0 to 400.
    const qreal cur = scrollPosition();
    const qreal k = std::round((cur - base) / cycle);
    return base + k * cycle;
}

qreal SpinnerList::clampScrollPosition(qreal position) const
{
    const int n = itemCount();
    if (n == 0)
        return 0;
    const int h = rowHeight();
    if (isWrapping()) {
        const qreal cycle = qreal(n) * h;
        // fmod keeps the sign, so -40 in a cycle of 400 becomes 360.
        qreal p = std::fmod(position, cycle);
        if (p < 0)
            p += cycle;
        return p;
    }
    // The end is the last row centred in the band, not the last row at the bottom edge.
    return qBound(0.0, position, qreal(n - 1) * h);
}

void SpinnerList::resizeEvent(QResizeEvent *e)
{
    // A scroll under way aims at where the band was; the layout below re-centres at rest.
    if (!isDragging())
        stopScrollAnimation();
    List::resizeEvent(e);
}

void SpinnerList::layoutItems()
{
    if (!isInitialized())
        return;
    if (m_bandIndex >= 0 && m_bandIndex < itemCount() && !isDragging() && !isScrollAnimating()) {
        const qreal rest = clampScrollPosition(positionFor(m_bandIndex));
        // qFuzzyCompare compares relatively and is no use against 0, a common rest position, so
        // both sides are shifted by 1.
        if (!qFuzzyCompare(rest + 1.0, scrollPosition() + 1.0)) {
            // Lays the rows out again at the corrected position.
            setScrollPosition(rest);
            return;
        }
    }
    const int n = itemCount();
    const int h = rowHeight();
    const qreal top = bandTop();
    m_overlay->setGeometry(0, qRound(top), width(), h);
    QList<int> indices;
    QList<int> ys;
    if (n > 0 && h > 0 && height() > 0) {
        const bool wrap = isWrapping();
        const qreal scroll = scrollPosition();
        // k counts rows along the endless wheel. With height 200, band top 80, rows of 40 and
        // scroll 0 it runs from -2 to 3; of 10 wrapping items, k = -2 is item 8 at y = 0.
        const qint64 kmin = qint64(std::floor((scroll - top) / h));
        const qint64 kmax = qint64(std::floor((scroll - top + height()) / h));
        for (qint64 k = kmin; k <= kmax; ++k) {
            if (!wrap && (k < 0 || k >= n))
                continue;
            const int idx = wrapIndex(k, n);
            // An index has a single renderer to place, so a repeat further down is dropped.
            if (indices.contains(idx))
                continue;
            indices.append(idx);
            ys.append(qRound(top + qreal(k) * h - scroll));
        }
    }
    syncRows(indices);
    const int x = qRound(paddingLeft());
    const int w = rowWidth();
    for (int i = 0; i < indices.size(); ++i)
        itemRendererAt(indices[i])->setGeometry(x, ys[i], w, h);
    m_overlay->raise();
}

void SpinnerList::scrollToIndex(int index, bool animated)
{
    if (index < 0 || index >= itemCount())
        return;
    // Stored before scrolling: a layout at rest would otherwise pull the wheel back to the earlier
    // band row.
    m_bandIndex = index;
    scrollTo(positionFor(index), animated);
}

void SpinnerList::onChanged()
{
    // The flag is used up here, so a later selection change made by a call jumps.
    const bool animated = m_animateToSelection;
    m_animateToSelection = false;
    m_bandIndex = selectedIndex();
    scrollTo(positionFor(selectedIndex()), animated);
}

void SpinnerList::dragFinished()
{
    const int n = itemCount();
    if (n == 0)
        return;
    const int h = rowHeight();
    const qint64 k = qint64(std::round(scrollPosition() / h));
    const int idx = isWrapping() ? wrapIndex(k, n) : qBound(0, int(k), n - 1);
    m_animateToSelection = true;
    // The wheel may rest between rows although the nearest one is already selected, so the snap is
    // started directly.
    if (idx == selectedIndex())
        onChanged();
    else
        setSelectedIndex(idx);
    m_animateToSelection = false;
}

void SpinnerList::itemTapped(int index)
{
    m_animateToSelection = true;
    if (index == selectedIndex())
        onChanged();
    List::itemTapped(index);
    m_animateToSelection = false;
}

int SpinnerList::adjustSelectionAfterDataChange(int proposed, int previous) const
{
    const int n = itemCount();
    if (n == 0)
        return -1;
    if (proposed >= 0 && proposed < n)
        return proposed;
    // If the selection was 4 and 3 items remain, the last one, 2, is selected; a previous -1 gives
    // 0.
    return qBound(0, previous, n - 1);
}

void SpinnerList::wheelEvent(QWheelEvent *e)
{
    const int n = itemCount();
    if (n == 0)
        return e->ignore();
    // Small deltas add up to whole notches of 120: three events of 50 make one step and leave 30.
    // Division and remainder both keep the sign, so turning down works alike.
    m_wheelRemainder += e->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder %= 120;
    e->accept();
    if (steps == 0)
        return;
    // Wheel up shows earlier items.
    int idx = selectedIndex() - steps;
    idx = isWrapping() ? wrapIndex(idx, n) : qBound(0, idx, n - 1);
    if (idx != selectedIndex())
        setSelectedIndex(idx);
}

bool SpinnerList::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_overlay && e->type() == QEvent::Paint) {
        QPainter p(m_overlay);
        Kit::drawSkin(p, m_overlay->rect(), selectionOverlaySkin(), Kit::effectiveAlpha(this));
        return true;
    }
    return List::eventFilter(watched, e);
}
