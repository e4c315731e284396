#pragma once

#include "Model.h"
#include "kit/Button.h"

#include <cmath>

// The look that check and radio rows of a form share: the box, 64 design units square, at the left, and the
// label to its right over the rest of the width. A label lower than the box sits 18 units from the top of a
// row as high as the box; a taller, wrapped label starts at the top and makes the row as high as itself, with
// the box at half the label's height less `BoxLift` units.
template<class Base, int BoxLift> class BoxRow : public Base
{
public:
    using Base::Base;

    int heightForWidth(int width) const override
    {
        const qreal box = boxSize();
        const QSizeF label = this->measureLabel(qMax<qreal>(0, width - box - this->gap()));
        return int(std::ceil(qMax(box, label.height())));
    }
    QSize sizeHint() const override
    {
        const qreal box = boxSize();
        const QSizeF label = this->measureLabel();
        return QSize(int(std::ceil(box + this->gap() + label.width())),
                     int(std::ceil(qMax(box, label.height()))));
    }

    // Where box and label go in `bounds`.
    Button::Layout placement(const QRectF &bounds) const { return layoutContent(bounds); }

protected:
    Button::Layout layoutContent(const QRectF &bounds) const override
    {
        const qreal box = boxSize();
        const qreal labelLeft = bounds.left() + box + this->gap();
        const QSizeF label = this->measureLabel(qMax<qreal>(0, bounds.right() - labelLeft));
        const qreal s = Model::getInstance().SCALE;
        const bool tall = label.height() >= box;
        Button::Layout l;
        l.skin =
            QRectF(bounds.left(), bounds.top() + (tall ? label.height() / 2 - BoxLift * s : 0), box, box);
        l.icon = l.skin;
        l.label = QRectF(labelLeft, bounds.top() + (tall ? 0 : 18 * s),
                         qMax<qreal>(0, bounds.right() - labelLeft), label.height());
        return l;
    }

private:
    static qreal boxSize() { return 64 * Model::getInstance().SCALE; }
};
