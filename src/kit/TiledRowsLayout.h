#pragma once

#include "kit/KitLayout.h"

// Children in tiles of one size (the largest size hint, or squares when useSquareTiles), filled row by row
// from the left; a row holds as many tiles as fit (or requestedColumnCount). The grid as a whole is aligned
// by horizontalAlign and verticalAlign; inside its tile each child is aligned by the tile alignments
// (Justify: the child fills its tile). gap() sets both gaps.
class TiledRowsLayout : public KitLayout
{
    Q_OBJECT
public:
    explicit TiledRowsLayout(QWidget *parent = nullptr);

    qreal horizontalGap() const { return m_gap; }
    qreal verticalGap() const { return m_verticalGap; }
    void setGap(qreal gap);
    void setHorizontalGap(qreal gap);
    void setVerticalGap(qreal gap);
    int requestedColumnCount() const { return m_columns; }
    void setRequestedColumnCount(int columns);
    bool useSquareTiles() const { return m_square; }
    void setUseSquareTiles(bool on);
    HorizontalAlign tileHorizontalAlign() const { return m_tileHAlign; }
    void setTileHorizontalAlign(HorizontalAlign align);
    VerticalAlign tileVerticalAlign() const { return m_tileVAlign; }
    void setTileVerticalAlign(VerticalAlign align);

    bool hasHeightForWidth() const override { return m_columns <= 0; }

protected:
    QSizeF doLayout(const QRectF &rect, bool apply) const override;

private:
    qreal m_verticalGap = 0;
    int m_columns = 0;
    bool m_square = false;
    HorizontalAlign m_tileHAlign = HorizontalAlign::Left;
    VerticalAlign m_tileVAlign = VerticalAlign::Top;
};
