#pragma once

#include "kit/KitWidget.h"
#include "kit/Texture.h"

#include <QPointF>

class QTimer;

// The spinner: the atlas texture "loading-ani", 64 x SCALE square, tinted with the theme's COLOR_EDITOR_ICON
// (read when the spinner is created) at alpha 0.5. It turns by 0.1 radian on every displayed frame while it
// is on the stage (shown in a visible window) and stands still off it, keeping its angle; it also stands
// still while the kit's clock is paused.
//
// The picture turns about its centre, the spinner's origin. A widget cannot draw outside its rectangle, so
// the widget is as large as the picture and its centre is the origin: place it with setOrigin(). Layouts
// that reserve room for it use reportedSize() (32 x SCALE square), the size the spinner asks for; the
// picture reaches beyond that room by half its overhang on each side.
class LoadingAnimation : public KitWidget
{
    Q_OBJECT
public:
    static constexpr double TURN_PER_FRAME = 0.1;
    static constexpr int FRAME_INTERVAL_MS = 16;

    explicit LoadingAnimation(QWidget *parent = nullptr);
    ~LoadingAnimation() override;

    // The spinner's centre in parent coordinates; moving the origin moves the widget.
    QPointF origin() const;
    void setOrigin(const QPointF &centre);

    // The room the spinner reports to layouts (32 x SCALE square).
    QSizeF reportedSize() const;
    // The drawn picture's size (64 x SCALE square); also the widget's size.
    QSizeF pictureSize() const;

    // The current angle in radians (grows without bound; drawn modulo a full turn).
    double angle() const { return m_angle; }
    bool isTurning() const;
    quint32 tint() const { return m_tint; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void frame();

    Texture m_texture;
    quint32 m_tint = 0x003A6C;
    double m_scale = 1.0;
    double m_angle = 0;
    QTimer *m_frames = nullptr;
};
