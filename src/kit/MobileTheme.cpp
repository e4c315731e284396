/*
 * Works out the density scale, hands it to the kit and makes this theme's style registry the
 * current one.
 */
#include "kit/MobileTheme.h"

#include "kit/Kit.h"

MobileTheme::MobileTheme(bool scaleToDPI) : m_scaleToDPI(scaleToDPI) {}

MobileTheme::~MobileTheme()
{
    if (StyleRegistry::current() == &m_registry)
        StyleRegistry::setCurrent(nullptr);
}

double MobileTheme::densityScale(double dpi, bool isTablet)
{
    // Written as a negation so that NaN is caught as well as zero and negative values.
    if (!(dpi > 0))
        return 1.0;
    return dpi / (isTablet ? TABLET_REFERENCE_DPI : PHONE_REFERENCE_DPI);
}

void MobileTheme::initializeScale(double dpi, bool isTablet)
{
    m_scale = m_scaleToDPI ? densityScale(dpi, isTablet) : 1.0;
}

void MobileTheme::initialize(double dpi, bool isTablet)
{
    initializeScale(dpi, isTablet);
    // The scale is set before the registrations run, so they can use the scaled sizes.
    Kit::setScale(m_scale);
    m_registry.clear();
    initializeStyleProviders();
    StyleRegistry::setCurrent(&m_registry);
}
