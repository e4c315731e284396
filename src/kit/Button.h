#pragma once

#include "kit/Kit.h"
#include "kit/TextFormat.h"
#include "kit/Texture.h"

#include <QAbstractButton>
#include <QHash>
#include <limits>
#include <optional>

// A push button: skin (background) per state, an optional icon beside, above or below the label, paddings,
// gap, alignment, minimum sizes and a touch area that may be larger than what it draws. `triggered` fires
// on a release inside the touch area (or keyboard activation).
//
// States: normal, down (pressed), selected (toggle buttons) and disabled. A state without a skin of its own
// shows the normal skin; the down state without a down skin shows the normal (or selected) skin at
// downAlpha(), 0.5 unless set. The label text is kept apart from QAbstractButton::text() so that an "&" in
// a label is shown as written and never becomes a keyboard mnemonic.
class Button : public KitBase<QAbstractButton>
{
    Q_OBJECT
public:
    enum class IconPosition
    {
        Left,
        Right,
        Top,
        Bottom
    };
    Q_ENUM(IconPosition)

    // A gap that spreads icon and label to the two ends of the room inside the paddings (see setGap).
    static constexpr qreal INFINITE_GAP = std::numeric_limits<qreal>::infinity();

    // Where the parts go for a given size; subclasses with their own placement override layoutContent().
    struct Layout
    {
        QRectF skin;
        QRectF icon;
        QRectF label;
    };

    explicit Button(QWidget *parent = nullptr);
    explicit Button(const QString &label, QWidget *parent = nullptr);
    ~Button() override;

    QString styleLookupKey() const override { return QStringLiteral("Button"); }

    QString label() const { return m_label; }
    void setLabel(const QString &label);

    // Skins.
    Skin defaultSkin() const { return m_defaultSkin; }
    void setDefaultSkin(const Skin &skin);
    void setDownSkin(const Skin &skin);
    void clearDownSkin();
    void setDisabledSkin(const Skin &skin);
    void setSelectedSkin(const Skin &skin);
    // Opacity of the skin while pressed when no down skin is set.
    qreal downAlpha() const { return m_downAlpha; }
    void setDownAlpha(qreal alpha);

    // Icons (a texture skin, or a fill of iconSize()).
    Skin defaultIcon() const { return m_defaultIcon; }
    void setDefaultIcon(const Skin &icon);
    void setIcon(const Skin &icon) { setDefaultIcon(icon); }
    void setIcon(const Texture &texture, std::optional<quint32> tint = std::nullopt);
    void setDownIcon(const Skin &icon);
    void setDisabledIcon(const Skin &icon);
    void setSelectedIcon(const Skin &icon);
    // Opacity of the icon while disabled, when no disabled icon is set (1 unless set).
    qreal disabledIconAlpha() const { return m_disabledIconAlpha; }
    void setDisabledIconAlpha(qreal alpha);
    // Size the icon is drawn at; empty: the texture's drawn size (texture size times its scale).
    QSizeF iconSize() const { return m_iconSize; }
    void setIconSize(const QSizeF &size);
    IconPosition iconPosition() const { return m_iconPosition; }
    void setIconPosition(IconPosition position);
    // Space between icon and label (only when both are shown). INFINITE_GAP puts them at the two ends of
    // the room inside the paddings (for an icon on the right: the label at the left edge, the icon at the
    // right one), keeping at least minGap() between them; the size hint counts minGap().
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    bool hasInfiniteGap() const;
    qreal minGap() const { return m_minGap; }
    void setMinGap(qreal gap);

    // Paddings around the content; negative values are allowed (the content may then overflow).
    qreal paddingTop() const { return m_padTop; }
    qreal paddingRight() const { return m_padRight; }
    qreal paddingBottom() const { return m_padBottom; }
    qreal paddingLeft() const { return m_padLeft; }
    void setPadding(qreal all) { setPaddings(all, all, all, all); }
    void setPaddings(qreal top, qreal right, qreal bottom, qreal left);
    void setPaddingTop(qreal v) { setPaddings(v, m_padRight, m_padBottom, m_padLeft); }
    void setPaddingRight(qreal v) { setPaddings(m_padTop, v, m_padBottom, m_padLeft); }
    void setPaddingBottom(qreal v) { setPaddings(m_padTop, m_padRight, v, m_padLeft); }
    void setPaddingLeft(qreal v) { setPaddings(m_padTop, m_padRight, m_padBottom, v); }

    // Placement of icon and label as one block inside the paddings; the horizontal alignment also aligns the
    // lines of a wrapped label. Defaults: centred both ways.
    Qt::Alignment horizontalAlign() const { return m_hAlign; }
    void setHorizontalAlign(Qt::Alignment align);
    Qt::Alignment verticalAlign() const { return m_vAlign; }
    void setVerticalAlign(Qt::Alignment align);

    // Label text formats and opacities per state.
    TextFormat textFormat() const { return m_textFormat; }
    void setTextFormat(const TextFormat &format);
    void setDownTextFormat(const TextFormat &format);
    void setDisabledTextFormat(const TextFormat &format);
    void setSelectedTextFormat(const TextFormat &format);
    void setLabelAlpha(qreal alpha);
    void setDownLabelAlpha(qreal alpha);
    void setDisabledLabelAlpha(qreal alpha);
    bool labelWordWrap() const { return m_labelWordWrap; }
    void setLabelWordWrap(bool on);
    qreal labelLeading() const { return m_labelLeading; }
    void setLabelLeading(qreal leading);

    // Least size the button reports (its content may be smaller).
    qreal minWidth() const { return m_minWidth; }
    qreal minHeight() const { return m_minHeight; }
    void setMinWidth(qreal w);
    void setMinHeight(qreal h);
    void setMinSize(qreal w, qreal h);
    // Least size of the touch area, centred on the button; it may reach beyond the button's own rectangle
    // (into the parent's area; touches there reach the button unless a sibling takes them first).
    qreal minTouchWidth() const { return m_minTouchWidth; }
    qreal minTouchHeight() const { return m_minTouchHeight; }
    void setMinTouchWidth(qreal w);
    void setMinTouchHeight(qreal h);
    void setMinTouchSize(qreal w, qreal h);
    // The touch area in button coordinates.
    QRectF touchRect() const;

    // The look of the current state, resolved from the per-state settings.
    bool isSelectedState() const { return isCheckable() && isChecked(); }
    Skin currentSkin() const;
    Skin currentIcon() const;
    TextFormat currentTextFormat() const;
    qreal currentLabelAlpha() const;
    // Drawn size of the current icon (empty when there is none).
    virtual QSizeF currentIconSize() const;
    // Size of the label in the current state's format when at most `maxWidth` wide (< 0: no limit).
    QSizeF measureLabel(qreal maxWidth = -1) const;

    // The default placement: icon and label as one block aligned inside the paddings, the skin over the
    // whole button. Override for a placement of your own (keep sizeHint/heightForWidth consistent).
    virtual Layout layoutContent(const QRectF &bounds) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_labelWordWrap; }
    int heightForWidth(int width) const override;

    // True once styled when the registry has a styling for this control (its class default or one of its
    // names, even an empty one). The built-in fallback look is used only while this is false.
    bool isThemed() const { return m_themed; }

signals:
    void triggered();

protected:
    void styleChanged() override;
    // The normal skin while the control is not themed and no skin was set.
    virtual Skin fallbackSkin() const;

    void paintEvent(QPaintEvent *event) override;
    virtual void paintSkin(QPainter &p, const QRectF &rect, const Skin &skin, qreal alpha);
    virtual void paintIcon(QPainter &p, const QRectF &rect, const Skin &icon, qreal alpha);
    virtual void paintLabel(QPainter &p, const QRectF &rect, qreal alpha);

    bool hitButton(const QPoint &pos) const override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void changeEvent(QEvent *e) override;

    // Content size (icon, gap and label) when the label may be at most `labelMaxWidth` wide.
    QSizeF contentSize(qreal labelMaxWidth) const;
    // The gap that sizes are measured with: gap(), or minGap() for an infinite gap.
    qreal measuredGap() const;

private:
    void changedLook();
    void watchParent();

    QString m_label;
    Skin m_defaultSkin;
    bool m_defaultSkinSet = false;
    std::optional<Skin> m_downSkin, m_disabledSkin, m_selectedSkin;
    qreal m_downAlpha = 0.5;
    Skin m_defaultIcon;
    std::optional<Skin> m_downIcon, m_disabledIcon, m_selectedIcon;
    QSizeF m_iconSize;
    IconPosition m_iconPosition = IconPosition::Left;
    qreal m_gap = 0;
    qreal m_minGap = 0;
    qreal m_disabledIconAlpha = 1.0;
    qreal m_padTop = 0, m_padRight = 0, m_padBottom = 0, m_padLeft = 0;
    Qt::Alignment m_hAlign = Qt::AlignHCenter;
    Qt::Alignment m_vAlign = Qt::AlignVCenter;
    TextFormat m_textFormat;
    std::optional<TextFormat> m_downTextFormat, m_disabledTextFormat, m_selectedTextFormat;
    qreal m_labelAlpha = 1.0;
    std::optional<qreal> m_downLabelAlpha, m_disabledLabelAlpha;
    bool m_labelWordWrap = false;
    qreal m_labelLeading = 0;
    qreal m_minWidth = 0, m_minHeight = 0;
    qreal m_minTouchWidth = 0, m_minTouchHeight = 0;
    bool m_themed = false;
    QWidget *m_watchedParent = nullptr;
    bool m_capturing = false;
    bool m_forwarding = false;
    mutable QHash<size_t, QSizeF> m_labelSizes;
};
