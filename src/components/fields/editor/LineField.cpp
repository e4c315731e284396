/*
 * Fills a full-width bar directly below the label area, as high as the height it reports to
 * layouts.
 */
#include "components/fields/editor/LineField.h"

#include "Model.h"

#include <QPainter>

int LineField::contentHeight(int) const
{
    // The floor of 1 keeps the line visible at small scales: at SCALE 0.4, int(0.8) would be 0.
    return qMax(1, int(2 * model->SCALE));
}

void LineField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(Kit::effectiveAlpha(this));
    p.fillRect(QRect(0, labelHeight, width(), contentHeight(width())), QColor::fromRgb(LINE_COLOR));
}
