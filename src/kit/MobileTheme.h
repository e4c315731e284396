#pragma once

#include "kit/StyleRegistry.h"

#include <QString>

// The kit's ready-made mobile theme: the density scale, its standard sizes, the embedded font and the style
// registry it styles with. An application theme derives from it and adds its own registrations.
class MobileTheme
{
public:
    // Reference densities of the design units.
    static constexpr double TABLET_REFERENCE_DPI = 264.0;
    static constexpr double PHONE_REFERENCE_DPI = 326.0;

    explicit MobileTheme(bool scaleToDPI = true);
    virtual ~MobileTheme();

    // Density scale: screen density over the reference density of the device class (1 when not scaling,
    // or when the density is unknown).
    static double densityScale(double dpi, bool isTablet);

    double scale() const { return m_scale; }
    // Standard sizes of the ready-made theme, all times the scale.
    int controlSize() const { return int(88 * m_scale); }
    int gridSize() const { return int(88 * m_scale); }
    int smallGutterSize() const { return int(11 * m_scale); }
    int gutterSize() const { return int(22 * m_scale); }
    int popUpFillSize() const { return int(552 * m_scale); }

    QString regularFontName() const { return m_fontName; }
    QString boldFontName() const { return m_fontName; }
    void setFontName(const QString &name) { m_fontName = name; }

    StyleRegistry &registry() { return m_registry; }

    // Sets up the scale and runs the registration step (first the kit's own, then initializeStyleProviders
    // of the subclass). Call once from the subclass constructor's end, so virtual calls reach it.
    void initialize(double dpi, bool isTablet);

protected:
    // Registrations; subclasses call the base version first.
    virtual void initializeStyleProviders() {}
    virtual void initializeScale(double dpi, bool isTablet);

    double m_scale = 1.0;
    bool m_scaleToDPI = true;
    QString m_fontName;
    StyleRegistry m_registry;
};
