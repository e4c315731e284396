/*
 * Resolves texture names through the model's atlas and wraps the result as a Skin; a null texture
 * becomes a flat colour, so callers get a Skin either way.
 */
#include "Theme.h"

#include "Model.h"
#include "kit/TextureAtlas.h"

Texture Theme::texture(const QString &name) const
{
    // With no atlas, a default-constructed Texture goes back, and the builders below test it with
    // isNull().
    return m_model.atlas ? m_model.atlas->getTexture(name) : Texture();
}

Skin Theme::nineSlice(const QString &name, const QRect &grid, std::optional<quint32> tint, qreal alpha) const
{
    const Texture t = texture(name);
    if (t.isNull())
        return Skin::color(tint.value_or(0xFFFFFF), alpha);
    // The grid goes in unscaled; m_scale is attached separately.
    return Skin::image(t.withGrid(grid).withScale(m_scale), tint, alpha);
}

Skin Theme::buttonBg(std::optional<quint32> tint, qreal alpha) const
{
    return nineSlice(QStringLiteral("button-bg-white"), QRect(6, 6, 2, 2), tint, alpha);
}

Skin Theme::inputBg(std::optional<quint32> tint, qreal alpha) const
{
    return nineSlice(QStringLiteral("input-bg-white"), QRect(10, 10, 12, 12), tint, alpha);
}

Skin Theme::threeSlice(const QString &name, quint32 tint) const
{
    const Texture t = texture(name);
    if (t.isNull())
        return Skin::color(tint);
    return Skin::image(t.withThreeSlice(34, 60).withScale(m_scale), tint);
}

Skin Theme::image(const QString &name, std::optional<quint32> tint, qreal alpha) const
{
    const Texture t = texture(name);
    if (t.isNull())
        return Skin::color(tint.value_or(0xFFFFFF), alpha);
    // Drawn whole, with no slicing grid.
    return Skin::image(t.withScale(m_scale), tint, alpha);
}
