#pragma once

#include "kit/ScrollContainer.h"

#include <QList>

// A horizontal scroll container that shows one page at a time. Every page is exactly as wide and as high as
// the viewport and sits at index × width; positions come from the index and the width alone, so a scroll to
// a page is right even before any layout pass has run. A drag pages (snapping to the nearest page on release,
// or to the next or previous one on a flick); a mostly vertical drag is left to the page's own scroller.
//
// pageIndex() is the page the container shows, or during an animated scroll the page it is heading for. A
// resize keeps the page shown.
class PagingScrollContainer : public ScrollContainer
{
    Q_OBJECT
public:
    explicit PagingScrollContainer(QWidget *parent = nullptr);
    ~PagingScrollContainer() override;

    // Appends a page (the container takes it as a child).
    void addPage(QWidget *page);
    void insertPage(int index, QWidget *page);
    // Takes a page out (it loses its parent) and deletes it when `dispose` is set. A page that is deleted
    // leaves on its own.
    void removePage(QWidget *page, bool dispose = false);
    int pageCount() const { return m_pages.size(); }
    QWidget *page(int index) const;
    int indexOf(QWidget *page) const;
    QList<QWidget *> pages() const;

    int pageIndex() const;
    // Scrolls to page `index` (clamped); 0 seconds jumps. Completes (queued) also when already there.
    void scrollToPage(int index, double seconds = 0.5);
    // The slide to the nearest page after a drag (0: jump).
    double snapDuration() const { return m_snapDuration; }
    void setSnapDuration(double seconds) { m_snapDuration = qMax(0.0, seconds); }

    qreal maxHorizontalScrollPosition() const override;
    qreal maxVerticalScrollPosition() const override { return 0; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void layoutContent() override;
    QSize contentExtent() const override;
    void dragReleased(qreal velocity) override;

private:
    void pageGone(QObject *page);
    int clampPage(int index) const { return qBound(0, index, qMax(0, int(m_pages.size()) - 1)); }

    QList<QPointer<QWidget>> m_pages;
    // The page the container rests on (kept across resizes and while the width is still 0).
    int m_restingPage = 0;
    // The page an animated scroll heads for, valid while the scroll of serial m_targetSerial runs.
    int m_targetPage = 0;
    int m_targetSerial = -1;
    double m_snapDuration = 0.3;
};
