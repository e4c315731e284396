#pragma once

#include "kit/Kit.h"
#include "kit/ListCollection.h"
#include "kit/Texture.h"

#include <QHash>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>

class ListItemRenderer;
class QVariantAnimation;

// A vertical list of rows over a ListCollectionBase. Adding, removing or replacing an entry of the collection
// shows at once. Rows come from the item renderer factory (DefaultListItemRenderer when none is set), carry
// the list's item renderer style name, and only the rows on show exist (they are recycled while scrolling).
// Row heights come from each row's size for its item, so rows may differ in height.
//
// The natural height grows with the rows (or is that of `requestedRowCount` rows when set) up to `maxHeight`;
// beyond that the list scrolls by drag, wheel and scrollToIndex().
//
// Selection is single: `selectedIndex` is -1 when nothing is selected. `changed` fires on every change of the
// selection, by a tap or a call, also when the selected entry is removed (the selection becomes -1), when
// entries are inserted or removed before it (its index moves) and when the selected entry is replaced.
// A tap on a row emits `triggered(index)` whether or not the list is selectable; a selectable list selects
// the row first, so `triggered` sees the new selection.
class List : public KitBase<QWidget>
{
    Q_OBJECT
public:
    using ItemRendererFactory = std::function<ListItemRenderer *()>;
    using ItemRendererInitializer = std::function<void(ListItemRenderer *)>;
    using ItemEnabledFunction = std::function<bool(int index)>;

    explicit List(QWidget *parent = nullptr);
    ~List() override;

    QString styleLookupKey() const override { return QStringLiteral("List"); }

    // Data. The list does not own the collection; a destroyed collection counts as none.
    ListCollectionBase *dataProvider() const { return m_data; }
    void setDataProvider(ListCollectionBase *data);
    int itemCount() const;
    QVariant itemAt(int index) const;

    // Rows. Changing the factory rebuilds every row. The initializer runs on each new row after the theme
    // styled it (so its settings win over the style) and again after a restyle.
    void setItemRendererFactory(ItemRendererFactory factory);
    void setItemRendererInitializer(ItemRendererInitializer initializer);
    QString itemRendererStyleName() const { return m_itemRendererStyleName; }
    void setItemRendererStyleName(const QString &name);
    // Rows for which the function returns false are disabled and ignore taps (all are enabled without one).
    void setItemEnabledFunction(ItemEnabledFunction fn);
    bool isItemEnabled(int index) const;
    // Applies selection and enabled state to the rows on show again (after the enabled function's inputs
    // change).
    void refreshItemStates();
    // Forgets the measured row sizes (call when something a custom row's size depends on changed).
    void invalidateItemSizes();

    // The row showing `index`, or null when that row is not on show.
    ListItemRenderer *itemRendererAt(int index) const;
    // The rows on show, in index order.
    QList<ListItemRenderer *> itemRenderers() const;
    // The index of the row under `pos` (list coordinates), or -1.
    int indexAt(const QPoint &pos) const;
    // Where the row of `index` is (list coordinates, at the current scroll position).
    QRect itemRect(int index) const;

    // Selection.
    bool isSelectable() const { return m_selectable; }
    // Turning selection off clears the selection. While not selectable, selecting does nothing.
    void setSelectable(bool selectable);
    int selectedIndex() const { return m_selectedIndex; }
    // Out-of-range indices select nothing (-1).
    void setSelectedIndex(int index);
    QVariant selectedItem() const;
    // Selects the first entry equal to `item` (-1 when none is).
    void setSelectedItem(const QVariant &item);

    // Scrolling (vertical position of the content in pixels, 0 at the top).
    qreal scrollPosition() const { return m_scroll; }
    void setScrollPosition(qreal position);
    qreal maxScrollPosition() const;
    // Scrolls as little as needed to show the row of `index` whole. Before the list has been shown the
    // scroll is applied again once it has its size.
    virtual void scrollToIndex(int index, bool animated = false);
    // Duration of animated scrolls in seconds (0: animated scrolls jump).
    double scrollDuration() const { return m_scrollDuration; }
    void setScrollDuration(double seconds);

    // Look and size.
    Skin backgroundSkin() const;
    void setBackgroundSkin(const Skin &skin);
    void setPadding(qreal all);
    void setPaddings(qreal top, qreal right, qreal bottom, qreal left);
    void setPaddingTop(qreal v);
    void setPaddingRight(qreal v);
    void setPaddingBottom(qreal v);
    void setPaddingLeft(qreal v);
    qreal paddingTop() const { return m_padTop; }
    qreal paddingRight() const { return m_padRight; }
    qreal paddingBottom() const { return m_padBottom; }
    qreal paddingLeft() const { return m_padLeft; }
    // Space between rows (negative overlaps them).
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    // The list's maximum height (QWidget::maximumHeight()); its natural height stops there.
    int maxHeight() const { return maximumHeight(); }
    void setMaxHeight(int height);
    // When above 0, the natural height is that of this many rows instead of all rows.
    int requestedRowCount() const { return m_requestedRowCount; }
    void setRequestedRowCount(int rows);

    // Natural height: paddings plus the rows (see above), at most maxHeight.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The selection changed (selectedIndex or the selected entry).
    void changed();
    // A row was tapped.
    void triggered(int index);

protected:
    void styleChanged() override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void changeEvent(QEvent *e) override;

    // Places the rows on show for the current scroll position; subclasses with another geometry override it
    // and use syncRows() and the measuring helpers.
    virtual void layoutItems();
    // The scroll position the list accepts for `position`.
    virtual qreal clampScrollPosition(qreal position) const;
    // A drag that scrolled has ended.
    virtual void dragFinished() {}
    // A tap on a row (enabled rows only).
    virtual void itemTapped(int index);
    // The selection a data change leaves (`proposed`), adjusted by a subclass; `previous` is the one before.
    virtual int adjustSelectionAfterDataChange(int proposed, int previous) const
    {
        Q_UNUSED(previous);
        return proposed;
    }
    // The vertical scroll for the wheel's `pixels` (positive scrolls down).
    virtual void wheelScroll(qreal pixels);

    // Helpers for layoutItems().
    void relayout();
    void ensureMeasured() const;
    int itemHeight(int index) const;
    int itemNaturalWidth(int index) const;
    // Top of the row of `index` within the content (0 for the first row, paddings excluded).
    int itemTop(int index) const;
    int contentHeight() const;
    int rowWidth() const;
    // Makes exactly the rows of `indices` exist (recycling the others) with their items and states.
    void syncRows(const QList<int> &indices);
    void scrollTo(qreal position, bool animated);
    void stopScrollAnimation();
    bool isScrollAnimating() const { return !m_scrollAnimation.isNull(); }
    bool isDragging() const { return m_dragging; }

private:
    friend class ListItemRenderer;
    void rendererRequestsSelection(ListItemRenderer *row, bool selected);
    void tapItem(int index);

    ListItemRenderer *createRenderer() const;
    void prepareRenderer(ListItemRenderer *row) const;
    ListItemRenderer *measurer() const;
    void releaseRenderer(ListItemRenderer *row);
    void destroyRenderers();
    // Drops every measured row size (they are measured again when needed).
    void forgetItemSizes() const;
    // Every row the list has built: those on show, the spare ones, and the measuring row.
    void forEachRenderer(const std::function<void(ListItemRenderer *)> &fn) const;
    void applyRowState(int index, ListItemRenderer *row);
    void setSelectionInternal(int index, bool notify);
    void setPressedIndex(int index);
    void applyPendingScroll();

    void onItemAdded(int index);
    void onItemRemoved(int index);
    void onItemReplaced(int index);
    void onReset();
    void finishDataChange(int previousSelection, bool selectedItemChanged, bool newData = false);

    QPointer<ListCollectionBase> m_data;
    ItemRendererFactory m_factory;
    ItemRendererInitializer m_initializer;
    ItemEnabledFunction m_enabledFn;
    QString m_itemRendererStyleName;

    QHash<int, ListItemRenderer *> m_active;
    QList<ListItemRenderer *> m_pool;
    mutable ListItemRenderer *m_measurer = nullptr;

    // Measured sizes per entry (-1: not measured), the width heights were measured for, tops of the rows.
    mutable QList<int> m_heights;
    mutable QList<int> m_widths;
    mutable QList<int> m_tops;
    mutable bool m_topsDirty = true;
    mutable int m_measuredRowWidth = -1;

    bool m_selectable = true;
    int m_selectedIndex = -1;

    qreal m_scroll = 0;
    double m_scrollDuration = 0.25;
    QPointer<QVariantAnimation> m_scrollAnimation;
    int m_pendingScrollIndex = -1;

    // Touch state.
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_tapCancelled = false;
    QPointF m_pressPos;
    qreal m_pressScroll = 0;
    int m_pressIndex = -1;

    std::optional<Skin> m_backgroundSkin;
    qreal m_padTop = 0, m_padRight = 0, m_padBottom = 0, m_padLeft = 0;
    qreal m_gap = 0;
    int m_requestedRowCount = 0;
};
