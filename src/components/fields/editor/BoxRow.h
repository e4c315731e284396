#pragma once

#include "Model.h"
#include "kit/Button.h"

#include <cmath>

// The look that check and radio rows of a form share: the box, 64 design units square, at the left, and the
// label to its right over the rest of the width. A label lower than the box leaves the row as high as the
// box; a taller, wrapped label makes the row as high as the label, with the box centred on it.
template<class Base> class BoxRow : public Base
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

protected:
    Button::Layout layoutContent(const QRectF &bounds) const override
    {
        const qreal box = boxSize();
        const qreal labelLeft = bounds.left() + box + this->gap();
        const QSizeF label = this->measureLabel(qMax<qreal>(0, bounds.right() - labelLeft));
        const qreal rowHeight = qMax(box, label.height());
        Button::Layout l;
        l.skin = QRectF(bounds.left(), bounds.top() + (rowHeight - box) / 2, box, box);
        l.icon = l.skin;
        l.label = QRectF(labelLeft, bounds.top() + (rowHeight - label.height()) / 2,
                         qMax<qreal>(0, bounds.right() - labelLeft), label.height());
        return l;
    }

private:
    static qreal boxSize() { return 64 * Model::getInstance().SCALE; }
};
