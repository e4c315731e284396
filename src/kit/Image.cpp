#include "kit/Image.h"

#include <QPainter>
#include <cmath>

Image::Image(QWidget *parent) : KitBase<QWidget>(parent) {}

Image::Image(const Texture &texture, QWidget *parent) : Image(parent)
{
    setTexture(texture);
}

Image::~Image() = default;

void Image::setTexture(const Texture &texture)
{
    m_texture = texture;
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(hasHeightForWidth());
    setSizePolicy(sp);
    updateGeometry();
    update();
}

void Image::setTint(quint32 rgb)
{
    m_tint = rgb & 0xFFFFFFu;
    update();
}

void Image::clearTint()
{
    m_tint.reset();
    update();
}

void Image::setSmoothing(bool on)
{
    m_smoothing = on;
    update();
}

void Image::setTextureScale(qreal scale)
{
    m_scale = scale;
    updateGeometry();
    update();
}

void Image::setScaleMode(ScaleMode mode)
{
    m_scaleMode = mode;
    update();
}

void Image::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void Image::setMaintainAspectRatio(bool on)
{
    m_keepAspect = on;
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(hasHeightForWidth());
    setSizePolicy(sp);
    updateGeometry();
}

void Image::setPixelSnapping(bool on)
{
    m_snap = on;
    update();
}

bool Image::isSliced() const
{
    return !m_texture.grid.isNull() || (m_texture.threeSliceStart >= 0 && m_texture.threeSliceLength > 0);
}

Texture Image::drawnTexture() const
{
    Texture t = m_texture;
    t.scale = textureScale();
    t.smoothing = smoothing();
    return t;
}

QRectF Image::pictureRect() const
{
    const QRectF area(rect());
    if (m_texture.isNull())
        return {};
    const QSizeF own = drawnTexture().scaledSize();
    QRectF r;
    if (isSliced() || m_scaleMode == ScaleMode::Stretch) {
        r = area;
    } else if (m_scaleMode == ScaleMode::Cover) {
        r = Kit::coverRect(own, area);
    } else {
        const QSizeF size = m_scaleMode == ScaleMode::ShowAll ? Kit::fitRect(own, area).size() : own;
        qreal x = area.left() + (area.width() - size.width()) / 2;
        qreal y = area.top() + (area.height() - size.height()) / 2;
        if (m_alignment & Qt::AlignLeft)
            x = area.left();
        else if (m_alignment & Qt::AlignRight)
            x = area.right() - size.width();
        if (m_alignment & Qt::AlignTop)
            y = area.top();
        else if (m_alignment & Qt::AlignBottom)
            y = area.bottom() - size.height();
        r = QRectF(QPointF(x, y), size);
    }
    if (m_snap)
        r = QRectF(std::round(r.x()), std::round(r.y()), std::round(r.width()), std::round(r.height()));
    return r;
}

QSize Image::sizeHint() const
{
    if (m_texture.isNull())
        return QSize(0, 0);
    const QSizeF s = drawnTexture().scaledSize();
    return QSize(qCeil(s.width() - 1e-6), qCeil(s.height() - 1e-6));
}

bool Image::hasHeightForWidth() const
{
    return m_keepAspect && !m_texture.isNull() && !isSliced();
}

int Image::heightForWidth(int width) const
{
    const QSize s = m_texture.size();
    if (!hasHeightForWidth() || s.width() <= 0)
        return sizeHint().height();
    return qRound(qreal(width) * s.height() / s.width());
}

void Image::paintEvent(QPaintEvent *)
{
    if (m_texture.isNull())
        return;
    const qreal a = Kit::effectiveAlpha(this);
    if (a <= 0)
        return;
    QPainter p(this);
    if (m_scaleMode == ScaleMode::Cover)
        p.setClipRect(rect());
    Kit::drawTexture(p, pictureRect(), drawnTexture(), m_tint, a);
}
