#pragma once

#include "kit/List.h"

#include <QSet>
#include <QSize>

class ContentRenderer;

// The tile list of one content level: ContentRenderer tiles of one size in rows, each row centred, with
// fixed distances between tiles, between rows and above and below them. Outside selection mode a tap
// triggers the tile; in selection mode (`isSelectable`) a tap toggles the tile's selection (several tiles
// may be selected) unless its item may not be selected. Turning selection mode off clears the selection.
// Every switch of the mode, and every change of the selection, emits `changed`.
class ContentList : public List
{
    Q_OBJECT
public:
    explicit ContentList(QWidget *parent = nullptr);
    ~ContentList() override;

    // Selection mode. Setting the value it has does nothing.
    bool isSelectable() const { return m_isSelectable; }
    void setIsSelectable(bool on);
    bool allowMultipleSelection() const { return m_multiple; }
    void setAllowMultipleSelection(bool on) { m_multiple = on; }
    // The selected indices, in ascending order.
    QList<int> selectedIndices() const;
    bool isIndexSelected(int index) const { return m_selected.contains(index); }
    // Toggles the selection of `index` as a tap in selection mode does; false when it cannot be selected.
    bool toggleIndex(int index);

    // Size of every tile, and the distance between tiles, between rows and above and below them (pixels).
    QSize tileSize() const { return m_tileSize; }
    void setTileSize(const QSize &size);
    int tileGap() const { return m_tileGap; }
    void setTileGap(int gap);

    // Where the tile of `index` is (list coordinates, at the current scroll position).
    QRect tileRect(int index) const;
    int columnCount() const;
    int tilesHeight() const;

    QSize sizeHint() const override;
    void scrollToIndex(int index, bool animated = false) override;

protected:
    void layoutItems() override;
    qreal clampScrollPosition(qreal position) const override;
    void itemTapped(int index) override;

private:
    void drawSelectionStates();
    bool canSelect(int index) const;

    bool m_isSelectable = false;
    bool m_multiple = true;
    QSet<int> m_selected;
    QSize m_tileSize{512, 372};
    int m_tileGap = 128;
};
