#include "WindowFit.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace WindowFit {

Fit fitStage(QSize stage, QSize available)
{
    Fit fit;
    if (stage.isEmpty() || available.isEmpty()) {
        fit.window = stage;
        return fit;
    }
    const double roomW = available.width() * (1.0 - 2 * MARGIN);
    const double roomH = available.height() * (1.0 - 2 * MARGIN) - DECORATION;
    double zoom = std::min(roomW / stage.width(), roomH / stage.height());
    // Cut to the step; the small allowance keeps an exact fit (0.62 computed as 0.6199999…) from losing a
    // step.
    zoom = std::floor(zoom / STEP + 1e-9) * STEP;
    fit.zoom = std::clamp(zoom, MIN_ZOOM, MAX_ZOOM);
    fit.window = QSize(qRound(stage.width() * fit.zoom), qRound(stage.height() * fit.zoom));
    return fit;
}

} // namespace WindowFit
