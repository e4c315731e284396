#include "components/LoadingAnimation.h"

#include "Model.h"
#include "Theme.h"
#include "kit/KitClock.h"
#include "kit/TextureAtlas.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
constexpr double PICTURE_SIZE = 64;
constexpr double REPORTED_SIZE = 32;
constexpr qreal PICTURE_ALPHA = 0.5;
} // namespace

LoadingAnimation::LoadingAnimation(QWidget *parent) : KitWidget(parent), m_frames(new QTimer(this))
{
    const Model &model = Model::getInstance();
    m_scale = model.SCALE > 0 ? model.SCALE : 1.0;
    // The tint is the colour at creation; a later colour change shows in spinners made after it.
    if (model.theme)
        m_tint = model.theme->COLOR_EDITOR_ICON & 0xFFFFFFu;
    if (model.atlas)
        m_texture = model.atlas->getTexture(QStringLiteral("loading-ani"));
    m_frames->setInterval(FRAME_INTERVAL_MS);
    m_frames->setTimerType(Qt::PreciseTimer);
    connect(m_frames, &QTimer::timeout, this, &LoadingAnimation::frame);
    // While the kit's clock is paused the spinner stands still; it turns on from the same angle after.
    connect(&KitClock::getInstance(), &KitClock::pausedChanged, this, [this](bool paused) {
        if (paused)
            m_frames->stop();
        else if (isVisible())
            m_frames->start();
    });
    const int side = int(std::ceil(PICTURE_SIZE * m_scale));
    resize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("loading"));
}

LoadingAnimation::~LoadingAnimation() = default;

QPointF LoadingAnimation::origin() const
{
    return QRectF(geometry()).center();
}

void LoadingAnimation::setOrigin(const QPointF &centre)
{
    move(qRound(centre.x() - width() / 2.0), qRound(centre.y() - height() / 2.0));
}

QSizeF LoadingAnimation::reportedSize() const
{
    return QSizeF(REPORTED_SIZE * m_scale, REPORTED_SIZE * m_scale);
}

QSizeF LoadingAnimation::pictureSize() const
{
    return QSizeF(PICTURE_SIZE * m_scale, PICTURE_SIZE * m_scale);
}

bool LoadingAnimation::isTurning() const
{
    return m_frames->isActive();
}

QSize LoadingAnimation::sizeHint() const
{
    return size();
}

void LoadingAnimation::showEvent(QShowEvent *event)
{
    KitWidget::showEvent(event);
    // On the stage: turn on from the angle where it last stood (once the kit's clock runs).
    if (!KitClock::getInstance().isPaused())
        m_frames->start();
}

void LoadingAnimation::hideEvent(QHideEvent *event)
{
    KitWidget::hideEvent(event);
    m_frames->stop();
}

void LoadingAnimation::frame()
{
    if (!isVisible() || KitClock::getInstance().isPaused()) {
        m_frames->stop();
        return;
    }
    m_angle += TURN_PER_FRAME;
    update();
}

void LoadingAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF picture = pictureSize();
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(std::fmod(m_angle, 2 * M_PI) * 180.0 / M_PI);
    const QRectF target(-picture.width() / 2.0, -picture.height() / 2.0, picture.width(), picture.height());
    const qreal alpha = PICTURE_ALPHA * Kit::effectiveAlpha(this);
    if (m_texture.isNull()) {
        // Without the atlas: a plain arc in the same colour, so the spinner still reads as one.
        QColor c = Kit::rgb24(m_tint);
        p.setOpacity(alpha);
        p.setPen(QPen(c, picture.width() / 8.0, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(target.adjusted(picture.width() / 8, picture.height() / 8, -picture.width() / 8,
                                  -picture.height() / 8),
                  0, 270 * 16);
        return;
    }
    // Trilinear smoothing: scale a mip level near the drawn size, then draw it smoothed.
    QPixmap pm = Kit::tinted(m_texture.pixmap, m_tint);
    const QSize drawn = target.size().toSize();
    if (!drawn.isEmpty() && (pm.width() > 2 * drawn.width() || pm.height() > 2 * drawn.height()))
        pm = pm.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.setOpacity(alpha);
    p.drawPixmap(target, pm, QRectF(pm.rect()));
}
