/*
 * Keeps a row of viewport-sized pages and turns page numbers into scroll positions and back. A
 * released drag picks a page and goes through scrollToPage(), which clamps it, records it as the
 * resting page and starts the scroll. Removing a page or changing the width puts the position back
 * on a page boundary, unless a drag is running. Page entries are guarded pointers, and a page's
 * destroyed signal takes its entry out.
 */
#include "kit/PagingScrollContainer.h"

#include <QResizeEvent>
#include <QtMath>

PagingScrollContainer::PagingScrollContainer(QWidget *parent) : ScrollContainer(parent)
{
    setOrientation(Qt::Horizontal);
}

PagingScrollContainer::~PagingScrollContainer()
{
    // The pages die with the content after this; they must not call back into a half-destroyed container.
    for (const QPointer<QWidget> &p : std::as_const(m_pages))
        if (p)
            disconnect(p, &QObject::destroyed, this, &PagingScrollContainer::pageGone);
}

void PagingScrollContainer::addPage(QWidget *page)
{
    insertPage(int(m_pages.size()), page);
}

void PagingScrollContainer::insertPage(int index, QWidget *page)
{
    // A page can be in the list only once; adding it again does not move it.
    if (!page || indexOf(page) >= 0)
        return;
    index = qBound(0, index, int(m_pages.size()));
    m_pages.insert(index, page);
    page->setParent(content());
    connect(page, &QObject::destroyed, this, &PagingScrollContainer::pageGone);
    // setParent() hides a widget, so the page has to be shown again.
    page->show();
    layoutContent();
    updateGeometry();
}

void PagingScrollContainer::removePage(QWidget *page, bool dispose)
{
    const int i = indexOf(page);
    if (i < 0)
        return;
    m_pages.removeAt(i);
    disconnect(page, &QObject::destroyed, this, &PagingScrollContainer::pageGone);
    page->hide();
    page->setParent(nullptr);
    // Deferred, so a page can be removed from inside one of its own handlers.
    if (dispose)
        page->deleteLater();
    // The index may now be past the end: resting on page 2 of three, removing one leaves 1 as the
    // last valid index.
    m_restingPage = clampPage(m_restingPage);
    if (!isAnimating() && !isDragging())
        setScrollPositionInternal(QPointF(qreal(m_restingPage) * width(), 0));
    layoutContent();
    updateGeometry();
}

void PagingScrollContainer::pageGone(QObject *page)
{
    // Called from the page's destructor: compared by address only.
    m_pages.removeIf(
        [page](const QPointer<QWidget> &p) { return !p || static_cast<QObject *>(p.data()) == page; });
    m_restingPage = clampPage(m_restingPage);
    if (!isAnimating() && !isDragging())
        setScrollPositionInternal(QPointF(qreal(m_restingPage) * width(), 0));
    layoutContent();
}

QWidget *PagingScrollContainer::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).data() : nullptr;
}

int PagingScrollContainer::indexOf(QWidget *page) const
{
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages.at(i) == page)
            return i;
    return -1;
}

QList<QWidget *> PagingScrollContainer::pages() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &p : m_pages)
        if (p)
            out.append(p);
    return out;
}

int PagingScrollContainer::pageIndex() const
{
    // The serial tells the scroll started by scrollToPage() from other scrolls, for which
    // m_targetPage would be stale.
    if (isAnimating() && scrollSerial() == m_targetSerial)
        return m_targetPage;
    if (width() <= 0)
        return clampPage(m_restingPage);
    // The nearest page counts: at width 320, position 500 is 1.56 pages and gives page 1 + 1 = 2.
    return clampPage(qRound(horizontalScrollPosition() / width()));
}

void PagingScrollContainer::scrollToPage(int index, double seconds)
{
    index = clampPage(index);
    m_restingPage = index;
    if (width() <= 0) {
        // Not laid out yet: the page is taken up at the first resize.
        beginScroll();
        completeScrollQueued();
        return;
    }
    m_targetPage = index;
    animateTo(QPointF(qreal(index) * width(), 0), seconds);
    // Read after animateTo(), so that it names the scroll just started and not the one before.
    m_targetSerial = scrollSerial();
}

qreal PagingScrollContainer::maxHorizontalScrollPosition() const
{
    // The last page's left edge: three pages of width 320 give 640. With no pages or one page
    // there is nothing to scroll.
    return qMax(0, int(m_pages.size()) - 1) * qreal(qMax(0, width()));
}

QSize PagingScrollContainer::contentExtent() const
{
    return {int(m_pages.size()) * qMax(0, width()), qMax(0, height())};
}

void PagingScrollContainer::layoutContent()
{
    QWidget *c = content();
    if (!c)
        return;
    const int w = qMax(0, width());
    const int h = qMax(0, height());
    // Scrolling moves the content widget as a whole; the pages keep their fixed places inside it.
    c->setGeometry(qRound(-horizontalScrollPosition()), 0, int(m_pages.size()) * w, h);
    for (int i = 0; i < m_pages.size(); ++i)
        if (QWidget *p = m_pages.at(i))
            p->setGeometry(i * w, 0, w, h);
}

void PagingScrollContainer::resizeEvent(QResizeEvent *e)
{
    // The page must be worked out with the old width, because the position still refers to it.
    // Position 640 at width 320 is page 2, which at width 480 belongs at 960. Without a usable old
    // width the resting page stands.
    int page = m_restingPage;
    const bool animating = isAnimating() && scrollSerial() == m_targetSerial;
    const int oldWidth = e->oldSize().width();
    if (animating)
        page = m_targetPage;
    else if (oldWidth > 0 && !isDragging())
        page = clampPage(qRound(horizontalScrollPosition() / oldWidth));
    QWidget::resizeEvent(e);
    if (width() <= 0 || isDragging()) {
        layoutContent();
        return;
    }
    m_restingPage = page;
    if (animating) {
        // The running scroll's end point was computed from the old width, so it is replaced by a
        // jump to the same page.
        scrollToPage(page, 0);
        return;
    }
    setScrollPositionInternal(QPointF(qreal(page) * width(), 0));
    layoutContent();
}

void PagingScrollContainer::dragReleased(qreal velocity)
{
    const qreal w = width();
    if (w <= 0 || m_pages.isEmpty()) {
        completeScrollQueued();
        return;
    }
    const qreal at = horizontalScrollPosition() / w;
    int target;
    if (velocity <= -FLICK_VELOCITY * Kit::scale())
        target = qFloor(at + 1e-6) + 1; // finger moved left: the next page
    else if (velocity >= FLICK_VELOCITY * Kit::scale())
        target = qCeil(at - 1e-6) - 1;
    else
        target = qRound(at);
    // The target may be -1 or one past the last page here; scrollToPage() clamps it.
    scrollToPage(target, m_snapDuration);
}

QSize PagingScrollContainer::sizeHint() const
{
    // Width and height are maximised separately, so the hint may combine two different pages.
    QSize s(0, 0);
    for (const QPointer<QWidget> &p : m_pages)
        if (p)
            s = s.expandedTo(p->sizeHint());
    return s;
}
