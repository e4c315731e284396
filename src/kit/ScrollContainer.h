#pragma once

#include "kit/Kit.h"

#include <QEasingCurve>
#include <QPointF>
#include <QPointer>

#include <QVariantAnimation>

// A viewport over one content widget that scrolls along one axis: vertically (the default) or, as a strip,
// horizontally. The content is as wide as the viewport less the paddings (vertical) or as high (strip); its
// other extent is its size hint (height for width where it has one). The paddings scroll with the content.
//
// The user drags with press, move and release (touch or mouse); the drag is tracked for all containers at
// once, so a drag that starts on a button inside the content still scrolls: once the pointer has moved past a
// small threshold, the innermost container that can scroll along the main direction of the movement takes
// the drag and the pressed control gets a release outside itself (no click). A fast release throws the
// content a little further. Positions are clamped to the content, there is no elastic overshoot.
//
// Every scroll (animated, jump, drag, wheel) ends with exactly one scrollCompleted, unless a newer scroll
// took over before it ended; a jump moves at once and completes queued.
class ScrollContainer : public KitBase<QWidget>
{
    Q_OBJECT
public:
    explicit ScrollContainer(QWidget *parent = nullptr);
    ~ScrollContainer() override;
    QString styleLookupKey() const override { return QStringLiteral("ScrollContainer"); }

    Qt::Orientation orientation() const { return m_orientation; }
    // Qt::Vertical (default) or Qt::Horizontal (a strip).
    void setOrientation(Qt::Orientation o);

    // The widget that scrolls: an empty KitWidget until setContent replaces it (the previous content is
    // deleted). Give it a layout or children of its own.
    QWidget *content() const { return m_content; }
    void setContent(QWidget *content);

    int paddingTop() const { return m_padTop; }
    int paddingRight() const { return m_padRight; }
    int paddingBottom() const { return m_padBottom; }
    int paddingLeft() const { return m_padLeft; }
    void setPadding(int all) { setPaddings(all, all, all, all); }
    void setPaddings(int top, int right, int bottom, int left);

    qreal horizontalScrollPosition() const { return m_pos.x(); }
    qreal verticalScrollPosition() const { return m_pos.y(); }
    // The position along the scroll axis.
    qreal scrollPosition() const { return m_orientation == Qt::Vertical ? m_pos.y() : m_pos.x(); }
    virtual qreal maxHorizontalScrollPosition() const;
    virtual qreal maxVerticalScrollPosition() const;

    // Scrolls along the axis to `position` (clamped); 0 seconds jumps.
    void scrollTo(qreal position, double seconds = 0.5);
    // Scrolls to (x, y) (clamped to the content); 0 seconds jumps.
    void scrollToPosition(qreal x, qreal y, double seconds);
    // Stops a running animation where it is; the stopped scroll does not complete.
    void stopScrolling();
    // True from the start of a scroll (a drag included) until its scrollCompleted.
    bool isScrolling() const { return m_anim || m_dragging || m_completionPending; }
    bool isDragging() const { return m_dragging; }

    // Whether the user can scroll at all (drag, wheel). Programmatic scrolling always works.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool isVerticalScrollLocked() const { return m_verticalLocked; }
    void setVerticalScrollLocked(bool locked);
    bool isHorizontalScrollLocked() const { return m_horizontalLocked; }
    void setHorizontalScrollLocked(bool locked);

    // Duration of the throw after a fast release (0: the throw jumps).
    double throwDuration() const { return m_throwDuration; }
    void setThrowDuration(double seconds) { m_throwDuration = qMax(0.0, seconds); }
    QEasingCurve easing() const { return m_easing; }
    void setEasing(const QEasingCurve &easing) { m_easing = easing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Drag thresholds, in logical pixels (times Kit::scale()) and pixels per millisecond.
    static constexpr int DRAG_THRESHOLD = 8;
    static constexpr qreal FLICK_VELOCITY = 0.5;

signals:
    // Every change of the scroll position.
    void scrolled();
    void scrollCompleted();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

    // Places the content for the current position; subclasses that lay out pages override it.
    virtual void layoutContent();
    // The content's extent along both axes, paddings excluded.
    virtual QSize contentExtent() const;
    // Whether a drag along `o` is for this container.
    virtual bool canDragAlong(Qt::Orientation o) const;
    // End of a drag; `velocity` in pixels per millisecond along the axis (positive: finger towards the end
    // of the axis, so the position decreases). The default throws on a flick and completes otherwise.
    virtual void dragReleased(qreal velocity);

    // Moves to `p` (clamped), re-lays the content and emits scrolled when the position changed.
    void setScrollPositionInternal(QPointF p);
    QPointF clampPosition(QPointF p) const;
    // Starts a scroll (a new serial) that ends at `target` over `seconds`.
    void animateTo(QPointF target, double seconds);
    // Marks the current scroll as ended; scrollCompleted follows queued.
    void completeScrollQueued();
    int beginScroll();
    int scrollSerial() const { return m_serial; }
    bool isAnimating() const { return m_anim; }

private:
    friend class ScrollDragTracker;
    void beginDrag(Qt::Orientation axis);
    void dragBy(QPointF delta);
    void endDrag(qreal velocity);

    Qt::Orientation m_orientation = Qt::Vertical;
    QPointer<QWidget> m_content;
    int m_padTop = 0;
    int m_padRight = 0;
    int m_padBottom = 0;
    int m_padLeft = 0;
    QPointF m_pos;
    QPointF m_dragStartPos;
    QPointer<QVariantAnimation> m_anim;
    int m_serial = 0;
    bool m_dragging = false;
    bool m_completionPending = false;
    bool m_scrollEnabled = true;
    bool m_verticalLocked = false;
    bool m_horizontalLocked = false;
    double m_throwDuration = 0.5;
    QEasingCurve m_easing = QEasingCurve::OutCubic;
    bool m_layingOut = false;
};
