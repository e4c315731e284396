#pragma once

#include "kit/KitLayout.h"

// Children one below the other with `gap` between them. Widths: Justify stretches every child to the inner
// width, otherwise each keeps its size hint (at most the inner width) and is aligned left, centred or right.
// Heights: the size hint (height-for-width aware); children with a stretch share the height the others leave.
// Without stretched children the whole column is aligned top, middle or bottom when it is shorter than the
// area.
class VerticalLayout : public KitLayout
{
    Q_OBJECT
public:
    explicit VerticalLayout(QWidget *parent = nullptr);

protected:
    QSizeF doLayout(const QRectF &rect, bool apply) const override;
};
