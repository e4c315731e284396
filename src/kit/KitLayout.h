#pragma once

#include <QLayout>
#include <QList>

// Base of the kit's layouts (VerticalLayout, HorizontalLayout, TiledRowsLayout, AnchorLayout): children keep
// their size hints unless a stretch, a justify alignment or an anchor sizes them; gaps and paddings are
// fractional and may be negative. Hidden widgets take no room. Works on any QWidget (LayoutGroup is the
// kit's container for it); the widget's contents margins are not used, paddings are the layout's own.
class KitLayout : public QLayout
{
    Q_OBJECT
public:
    enum class HorizontalAlign
    {
        Left,
        Center,
        Right,
        Justify
    };
    Q_ENUM(HorizontalAlign)
    enum class VerticalAlign
    {
        Top,
        Middle,
        Bottom,
        Justify
    };
    Q_ENUM(VerticalAlign)

    explicit KitLayout(QWidget *parent = nullptr);
    ~KitLayout() override;

    using QLayout::addWidget;
    // `stretch` > 0: the child shares the room the others leave, in proportion to its stretch (see the
    // subclass for the direction).
    void addWidget(QWidget *w, qreal stretch);
    void insertWidget(int index, QWidget *w, qreal stretch = 0);
    void setStretch(QWidget *w, qreal stretch);
    qreal stretch(QWidget *w) const;

    qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    qreal paddingTop() const { return m_padTop; }
    qreal paddingRight() const { return m_padRight; }
    qreal paddingBottom() const { return m_padBottom; }
    qreal paddingLeft() const { return m_padLeft; }
    void setPadding(qreal all) { setPaddings(all, all, all, all); }
    void setPaddings(qreal top, qreal right, qreal bottom, qreal left);

    HorizontalAlign horizontalAlign() const { return m_hAlign; }
    void setHorizontalAlign(HorizontalAlign align);
    VerticalAlign verticalAlign() const { return m_vAlign; }
    void setVerticalAlign(VerticalAlign align);

    // QLayout
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_entries.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void invalidate() override;

protected:
    struct Entry
    {
        QLayoutItem *item = nullptr;
        qreal stretch = 0;
    };
    // Lays the visible entries out in `rect` (the layout's whole area, paddings included) and returns the
    // size the content needs with paddings. With apply false only measures. A negative rect width means
    // "unbounded" (measuring the natural size); a negative height means the height is free.
    virtual QSizeF doLayout(const QRectF &rect, bool apply) const = 0;

    QList<Entry> visibleEntries() const;
    // Size hint of an item bounded by its minimum and maximum size.
    static QSizeF hintOf(const QLayoutItem *item);
    // Height of an item when `width` wide (height-for-width aware).
    static qreal heightAt(const QLayoutItem *item, qreal width);
    static void place(QLayoutItem *item, const QRectF &r);

    QList<Entry> m_entries;
    qreal m_gap = 0;
    qreal m_padTop = 0, m_padRight = 0, m_padBottom = 0, m_padLeft = 0;
    HorizontalAlign m_hAlign = HorizontalAlign::Left;
    VerticalAlign m_vAlign = VerticalAlign::Top;

private:
    mutable QSize m_hintCache;
    mutable int m_hfwWidth = -1;
    mutable int m_hfwHeight = -1;
};
