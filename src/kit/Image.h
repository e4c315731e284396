#pragma once

#include "kit/Kit.h"
#include "kit/Texture.h"

#include <optional>

// Shows a texture: tinted (white artwork times a colour, low 24 bits) or not, smoothed or not. A texture with
// a nine-slice grid or a three-slice span is stretched over the whole image with its corners / caps drawn
// at the texture's scale. Other textures are drawn by the scale mode. The size hint is the texture's size
// times its scale; with maintainAspectRatio (default on) the height follows the width.
class Image : public KitBase<QWidget>
{
    Q_OBJECT
public:
    enum class ScaleMode
    {
        Stretch, // fill the image's rectangle
        ShowAll, // as large as fits, keeping the aspect ratio
        Cover,   // fill the rectangle, keeping the aspect ratio, cropping what overflows
        None     // the texture's own drawn size
    };
    Q_ENUM(ScaleMode)

    explicit Image(QWidget *parent = nullptr);
    explicit Image(const Texture &texture, QWidget *parent = nullptr);
    ~Image() override;

    QString styleLookupKey() const override { return QStringLiteral("Image"); }

    Texture texture() const { return m_texture; }
    void setTexture(const Texture &texture);
    bool hasTexture() const { return !m_texture.isNull(); }

    std::optional<quint32> tint() const { return m_tint; }
    void setTint(quint32 rgb);
    void clearTint();
    // Overrides the texture's own smoothing.
    bool smoothing() const { return m_smoothing.value_or(m_texture.smoothing); }
    void setSmoothing(bool on);
    // Overrides the texture's own scale (how large one texture pixel is drawn).
    qreal textureScale() const { return m_scale.value_or(m_texture.scale); }
    void setTextureScale(qreal scale);

    ScaleMode scaleMode() const { return m_scaleMode; }
    void setScaleMode(ScaleMode mode);
    // Where a ShowAll or None picture sits inside the image (default: centred).
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool maintainAspectRatio() const { return m_keepAspect; }
    void setMaintainAspectRatio(bool on);
    // Draws on whole pixels.
    bool pixelSnapping() const { return m_snap; }
    void setPixelSnapping(bool on);

    // The texture as drawn (scale, smoothing and slices applied).
    Texture drawnTexture() const;
    // Where the picture goes inside the image's rectangle.
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isSliced() const;

    Texture m_texture;
    std::optional<quint32> m_tint;
    std::optional<bool> m_smoothing;
    std::optional<qreal> m_scale;
    ScaleMode m_scaleMode = ScaleMode::Stretch;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    bool m_keepAspect = true;
    bool m_snap = false;
};
