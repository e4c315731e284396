#pragma once

#include <QSize>

// How large the demo shows a device's stage on a desktop screen: the zoom (the app's --zoom) at which the
// stage, plus the window frame, fits the room the desktop leaves with a margin on every side, and the size
// the window then takes. Sizes are in the screen's logical pixels, as Qt reports them; a screen that Qt
// already scales (a HiDPI desktop) multiplies both by its own factor.
namespace WindowFit {
struct Fit
{
    double zoom = 1.0;
    QSize window;
};

// Room kept free on each side, as a share of the screen's available size.
inline constexpr double MARGIN = 0.04;
// Height kept for the window manager's title bar.
inline constexpr int DECORATION = 32;
// The zoom is cut to this step, so the scale factor stays a short number.
inline constexpr double STEP = 0.01;
// A stage that fits as it is opens at 1: the demo shrinks a device to fit, it never blows it up.
inline constexpr double MAX_ZOOM = 1.0;
inline constexpr double MIN_ZOOM = 0.1;

Fit fitStage(QSize stage, QSize available);
} // namespace WindowFit
