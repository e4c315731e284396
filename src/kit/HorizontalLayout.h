#pragma once

#include "kit/KitLayout.h"

// Children side by side with `gap` between them. Widths: the size hint; children with a stretch share the
// width the others leave. Heights: Justify stretches every child to the inner height, otherwise each keeps
// its size hint (height-for-width aware) and is aligned top, middle or bottom. Without stretched children the
// whole row is aligned left, centred or right when it is narrower than the area.
class HorizontalLayout : public KitLayout
{
    Q_OBJECT
public:
    explicit HorizontalLayout(QWidget *parent = nullptr);

protected:
    QSizeF doLayout(const QRectF &rect, bool apply) const override;
};
