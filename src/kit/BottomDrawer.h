#pragma once

#include "kit/Panel.h"

#include <QEasingCurve>
#include <QPointer>

#include <QAbstractButton>
#include <QVariantAnimation>

// A panel that slides in from the bottom edge of the stage as a modal pop-up. Placement Bottom: as wide as
// the stage, resting on the bottom edge (bottomInset above it), as high as it wants up to the stage height
// less the insets, or exactly that with fillStageHeight. Placement Centered: panelWidth wide, centred on the
// stage, moved to topInset from the top while the soft keyboard shows. A done button at the right of the
// title bar closes it; so does a tap outside it (unless switched off). While it slides it ignores touches.
//
// States: Closed, Opening, Open, Closing. Closing while the opening slide runs stops that slide and slides
// out from where the panel is. The drawer leaves the pop-up layer at the end of the closing slide, emits
// closed() and is deleted (deferred) unless disposeOnClose is off. Sizes and positions are in stage
// coordinates.
class BottomDrawer : public Panel
{
    Q_OBJECT
public:
    enum class Placement
    {
        Bottom,
        Centered
    };
    Q_ENUM(Placement)
    enum class State
    {
        Closed,
        Opening,
        Open,
        Closing
    };
    Q_ENUM(State)

    explicit BottomDrawer(QWidget *parent = nullptr);
    ~BottomDrawer() override;

    // The button at the right of the title bar; the drawer takes it, a click closes the drawer.
    QAbstractButton *doneButton() const { return m_doneButton; }
    void setDoneButton(QAbstractButton *button);

    Placement placement() const { return m_placement; }
    void setPlacement(Placement p);
    // Width of a centred panel (0: the stage width).
    int panelWidth() const { return m_panelWidth; }
    void setPanelWidth(int width);
    bool fillStageHeight() const { return m_fillStageHeight; }
    // The panel takes the stage height (less the insets), its content all the height below the title bar.
    void setFillStageHeight(bool fill);
    int topInset() const { return m_topInset; }
    void setTopInset(int inset);
    int bottomInset() const { return m_bottomInset; }
    void setBottomInset(int inset);

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = qMax(0.0, seconds); }
    QEasingCurve easing() const { return m_easing; }
    void setEasing(const QEasingCurve &easing) { m_easing = easing; }
    bool isModal() const { return m_modal; }
    void setModal(bool modal) { m_modal = modal; }
    bool closeOnTouchOutside() const { return m_closeOnTouchOutside; }
    void setCloseOnTouchOutside(bool close) { m_closeOnTouchOutside = close; }
    bool disposeOnClose() const { return m_disposeOnClose; }
    void setDisposeOnClose(bool dispose) { m_disposeOnClose = dispose; }

    // Centered: the soft keyboard came up (the panel moves to the top) or went away (back to the centre).
    void setKeyboardVisible(bool visible);
    bool isKeyboardVisible() const { return m_keyboardVisible; }

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Opening || m_state == State::Open; }
    void open();
    void close();

    // Where the panel rests for the current stage and content.
    QRect restingGeometry() const;
    QSize stageSize() const;

signals:
    void opened();
    void closed();
    void doneTriggered();
    // After every layout of the drawer on the stage.
    void laidOut();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    // Sizes the panel for the stage and moves it to its resting place unless it slides.
    virtual void layoutDrawer();

private:
    enum class Slide
    {
        In,
        Out,
        Move
    };
    void slide(Slide kind);
    void finishClose();
    void stopSlide();
    void touchBegan(QWidget *target);
    void watchParent();

    QPointer<QAbstractButton> m_doneButton;
    Placement m_placement = Placement::Bottom;
    int m_panelWidth = 0;
    bool m_fillStageHeight = false;
    int m_topInset = 0;
    int m_bottomInset = 0;
    double m_duration = 0.25;
    QEasingCurve m_easing = QEasingCurve::OutCubic;
    bool m_modal = true;
    bool m_closeOnTouchOutside = true;
    bool m_disposeOnClose = true;
    bool m_keyboardVisible = false;
    State m_state = State::Closed;
    QPointer<QVariantAnimation> m_slide;
    bool m_sliding = false;
    int m_serial = 0;
    QPointer<QWidget> m_watchedParent;
    bool m_layingOutDrawer = false;
};
