#pragma once

#include "kit/KitLayout.h"

#include <QHash>
#include <optional>

// Each child placed by its own anchors, distances from the layout's inner edges (paddings apply):
// left and right together set the width, top and bottom the height; a percent size is a share of the inner
// size; otherwise the child keeps its size hint. A child with neither left nor right is placed at
// horizontalCenter (offset from the centre) when set, else at the left; likewise vertically. The layout's
// own size hint is the room every child needs with its anchors. Gap and alignment are not used.
class AnchorLayout : public KitLayout
{
    Q_OBJECT
public:
    struct Anchors
    {
        std::optional<qreal> top, right, bottom, left;
        std::optional<qreal> horizontalCenter, verticalCenter;
        std::optional<qreal> percentWidth, percentHeight;
    };

    explicit AnchorLayout(QWidget *parent = nullptr);

    using KitLayout::addWidget;
    void addWidget(QWidget *w, const Anchors &anchors);
    void setAnchors(QWidget *w, const Anchors &anchors);
    Anchors anchors(QWidget *w) const { return m_anchors.value(w); }
    QLayoutItem *takeAt(int index) override;

protected:
    QSizeF doLayout(const QRectF &rect, bool apply) const override;

private:
    QHash<const QWidget *, Anchors> m_anchors;
};
