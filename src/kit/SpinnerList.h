#pragma once

#include "kit/List.h"

#include <QLatin1String>

// A wheel of items: the selected item sits in the selection band across the middle, dragging turns the wheel
// and it snaps to the nearest row when let go (that row becomes the selection), a tap turns a row into the
// band, and each wheel notch moves one row. With `wraps` on (and more rows than fit twice into the view) the
// items repeat endlessly; otherwise the wheel stops at the first and last item.
//
// There is always a selection while there are items (selectedIndex 0 after new data, the nearest item when
// the selected one is removed); `changed` fires for every change, by the user or a call. Rows carry
// ITEM_RENDERER_STYLE_NAME unless a styling names another row style. All rows are as high as the highest.
class SpinnerList : public List
{
    Q_OBJECT
public:
    static constexpr QLatin1String ITEM_RENDERER_STYLE_NAME{"kit-spinner-list-item"};

    explicit SpinnerList(QWidget *parent = nullptr);
    ~SpinnerList() override;

    QString styleLookupKey() const override { return QStringLiteral("SpinnerList"); }

    bool wraps() const { return m_wraps; }
    void setWraps(bool wraps);
    // True when the items repeat at the current size.
    bool isWrapping() const;

    // Drawn over the row in the band (a faint band when no styling set one).
    Skin selectionOverlaySkin() const;
    void setSelectionOverlaySkin(const Skin &skin);

    // Height of every row.
    int rowHeight() const;
    // Centres `index` in the band without selecting it (a drag or a tap selects).
    void scrollToIndex(int index, bool animated = false) override;

    // Width of the widest row; height of requestedRowCount rows (5 unless set).
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void layoutItems() override;
    qreal clampScrollPosition(qreal position) const override;
    void dragFinished() override;
    void itemTapped(int index) override;
    int adjustSelectionAfterDataChange(int proposed, int previous) const override;
    void wheelEvent(QWheelEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void onChanged();
    qreal bandTop() const;
    // The scroll position nearest to the current one that centres `index`.
    qreal positionFor(int index) const;

    bool m_wraps = false;
    std::optional<Skin> m_overlaySkin;
    QWidget *m_overlay = nullptr;
    bool m_animateToSelection = false;
    // The row the wheel rests on (the selection, or the row scrollToIndex centred). Positions depend on the
    // row height and the view height, which styling and layout may change after a value was set, so every
    // layout at rest puts this row back into the band.
    int m_bandIndex = -1;
    int m_wheelRemainder = 0;
};
