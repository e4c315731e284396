#pragma once

#include "kit/ListItemRenderer.h"
#include "kit/TextFormat.h"
#include "kit/Texture.h"

#include <QRectF>
#include <functional>
#include <limits>
#include <optional>

// The kit's standard list row: a label from the item, an optional icon and an optional accessory (an icon or
// a second text), each placed beside or above/below the others, on a skin per state (up, down, selected,
// disabled). Without any styling it shows a neutral fallback look.
//
// Layout: with the order LabelIconAccessory the label and the icon form a group (icon at `iconPosition`,
// `gap` apart) and the accessory sits at `accessoryPosition` of that group, `accessoryGap` apart;
// LabelAccessoryIcon groups the label with the accessory first and places the icon beside that group. A gap
// of INFINITE_GAP pushes the outer part to the edge of the row (keeping at least the matching minimum gap).
// The content is aligned by the horizontal and vertical alignment inside the paddings.
class DefaultListItemRenderer : public ListItemRenderer
{
    Q_OBJECT
public:
    enum class Position
    {
        Left,
        Right,
        Top,
        Bottom
    };
    Q_ENUM(Position)
    enum class LayoutOrder
    {
        LabelIconAccessory,
        LabelAccessoryIcon
    };
    Q_ENUM(LayoutOrder)

    static constexpr qreal INFINITE_GAP = std::numeric_limits<qreal>::infinity();

    using LabelFunction = std::function<QString(const QVariant &item)>;
    using IconFunction = std::function<Skin(const QVariant &item)>;

    explicit DefaultListItemRenderer(QWidget *parent = nullptr);
    ~DefaultListItemRenderer() override;

    QString styleLookupKey() const override { return QStringLiteral("DefaultListItemRenderer"); }

    // Reads `field` of an item: a key of a QVariantMap or QVariantHash, a property of a QObject, or a
    // property of a Q_GADGET value. Invalid when the item has no such field.
    static QVariant itemField(const QVariant &item, const QString &field);

    // Where the texts come from: the function when set, else the field, else (label only) the item itself
    // when it is a plain value such as a string or number.
    void setLabelField(const QString &field);
    QString labelField() const { return m_labelField; }
    void setLabelFunction(LabelFunction fn);
    void setAccessoryLabelField(const QString &field);
    void setAccessoryLabelFunction(LabelFunction fn);
    // Icons from the item: the field may hold a Skin, a Texture or a QPixmap.
    void setIconField(const QString &field);
    void setIconFunction(IconFunction fn);
    void setAccessoryIconField(const QString &field);
    void setAccessoryIconFunction(IconFunction fn);

    // The texts and icons shown for the current item.
    QString label() const { return m_label; }
    QString accessoryLabel() const { return m_accessoryLabel; }
    Skin currentIcon() const;
    Skin currentAccessoryIcon() const;

    // Icons the row shows when its item gives none (the same on every row).
    void setIcon(const Skin &icon);
    void setAccessoryIcon(const Skin &icon);
    // Drawn icon sizes; an empty size means the texture's drawn size.
    void setIconSize(const QSizeF &size);
    void setAccessoryIconSize(const QSizeF &size);

    // Skins per state. A state without a skin of its own shows the default skin; a selected row shows the
    // selected skin even while pressed.
    void setDefaultSkin(const Skin &skin);
    void setDownSkin(const Skin &skin);
    void setSelectedSkin(const Skin &skin);
    void setDisabledSkin(const Skin &skin);
    Skin currentSkin() const;

    // Text formats per state; a state without a format of its own uses the normal format.
    void setTextFormat(const TextFormat &format);
    void setSelectedTextFormat(const TextFormat &format);
    void setDisabledTextFormat(const TextFormat &format);
    void setAccessoryTextFormat(const TextFormat &format);
    void setAccessorySelectedTextFormat(const TextFormat &format);
    void setAccessoryDisabledTextFormat(const TextFormat &format);
    TextFormat currentTextFormat() const;
    TextFormat currentAccessoryTextFormat() const;
    // Wraps the label over several lines instead of eliding it (rows then grow with their text).
    void setWordWrap(bool wrap);

    void setIconPosition(Position position);
    Position iconPosition() const { return m_iconPosition; }
    void setAccessoryPosition(Position position);
    Position accessoryPosition() const { return m_accessoryPosition; }
    void setLayoutOrder(LayoutOrder order);
    void setGap(qreal gap);
    void setMinGap(qreal gap);
    void setAccessoryGap(qreal gap);
    void setMinAccessoryGap(qreal gap);
    qreal gap() const { return m_gap; }
    qreal accessoryGap() const { return m_accessoryGap; }
    // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
    void setHorizontalAlign(Qt::Alignment align);
    // Qt::AlignTop, Qt::AlignVCenter or Qt::AlignBottom.
    void setVerticalAlign(Qt::Alignment align);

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

    // The row's size hint is at least the minimum size and, as a row takes touches on its whole rectangle,
    // at least the minimum touch size.
    void setMinWidth(qreal w);
    void setMinHeight(qreal h);
    void setMinTouchWidth(qreal w);
    void setMinTouchHeight(qreal h);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wordWrap; }
    int heightForWidth(int width) const override;

    // Where the parts are drawn at the current size (empty when absent).
    QRectF labelRect() const;
    QRectF iconRect() const;
    QRectF accessoryRect() const;

protected:
    void dataChanged() override;
    void styleChanged() override;
    void changeEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    // Where the state skin is drawn (the whole row); subclasses that draw more (a divider) narrow it.
    virtual QRectF backgroundRect() const { return QRectF(rect()); }

private:
    struct Geometry
    {
        QSizeF size; // content plus paddings
        QRectF label, icon, accessory;
        bool hasLabel = false, hasIcon = false, hasAccessory = false;
    };
    // `width` < 0: natural size; `height` < 0: arranged within the computed height.
    Geometry computeGeometry(qreal width, qreal height) const;
    void refreshContent();
    void changedLayout();
    Skin iconFromValue(const QVariant &v) const;
    QSizeF iconDrawSize(const Skin &icon, const QSizeF &size) const;

    QString m_labelField;
    LabelFunction m_labelFn;
    QString m_accessoryLabelField;
    LabelFunction m_accessoryLabelFn;
    QString m_iconField;
    IconFunction m_iconFn;
    QString m_accessoryIconField;
    IconFunction m_accessoryIconFn;

    QString m_label;
    QString m_accessoryLabel;
    Skin m_itemIcon;
    Skin m_itemAccessoryIcon;
    Skin m_icon;
    Skin m_accessoryIcon;
    QSizeF m_iconSize;
    QSizeF m_accessoryIconSize;

    bool m_skinsSet = false;
    Skin m_defaultSkin, m_downSkin, m_selectedSkin, m_disabledSkin;
    bool m_hasDownSkin = false, m_hasSelectedSkin = false, m_hasDisabledSkin = false;

    std::optional<TextFormat> m_format, m_selectedFormat, m_disabledFormat;
    std::optional<TextFormat> m_accessoryFormat, m_accessorySelectedFormat, m_accessoryDisabledFormat;
    bool m_wordWrap = false;

    Position m_iconPosition = Position::Left;
    Position m_accessoryPosition = Position::Right;
    LayoutOrder m_layoutOrder = LayoutOrder::LabelIconAccessory;
    qreal m_gap = 0, m_minGap = 0, m_accessoryGap = 0, m_minAccessoryGap = 0;
    Qt::Alignment m_hAlign = Qt::AlignLeft;
    Qt::Alignment m_vAlign = Qt::AlignVCenter;
    qreal m_padTop = 0, m_padRight = 0, m_padBottom = 0, m_padLeft = 0;
    qreal m_minWidth = 0, m_minHeight = 0, m_minTouchWidth = 0, m_minTouchHeight = 0;
};
