#pragma once

#include "kit/ListItemRenderer.h"
#include "kit/Texture.h"
#include "utils/XmlUtil.h"

#include <QMetaObject>
#include <optional>

class Image;
class Label;

// One tile of the content browser: thumbnail, headline and description of one `content` element of the
// content tree, in the current language, with a check mark while selected. The tile's selection belongs to
// its ContentList (several tiles may be selected at once); every time the tile draws that state it writes
// the item's `selected` child ("true"/"false"). An item whose `deny_sending` is "true" cannot be selected and
// is dimmed to 0.1 while its list is selectable.
class ContentRenderer : public ListItemRenderer
{
    Q_OBJECT
    Q_PROPERTY(qreal padding READ padding WRITE setPadding)
    Q_PROPERTY(qreal gap READ gap WRITE setGap)
    Q_PROPERTY(QString contentStyle READ contentStyle WRITE setContentStyle)
public:
    static inline const QString STYLE_CENTER = QStringLiteral("center");

    explicit ContentRenderer(QWidget *parent = nullptr);
    ~ContentRenderer() override;

    QString styleLookupKey() const override { return QStringLiteral("ContentRenderer"); }

    // The item shown (null while the tile shows nothing).
    XmlElement item() const;

    // The text alignment of the layout page: "center" centres the texts.
    QString contentStyle() const { return m_contentStyle; }
    void setContentStyle(const QString &style);

    // A style may set these; they only ask for a new layout (the distances are fixed).
    qreal padding() const { return m_padding; }
    void setPadding(qreal padding);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);

    // Optional backgrounds: the selected one while the tile is selected, else the normal one.
    void setBackgroundSkin(const std::optional<Skin> &skin);
    void setSelectedBackgroundSkin(const std::optional<Skin> &skin);

    // The tile's own selection (set by its list); drawing it writes the item's `selected` child.
    bool isTileSelected() const { return m_tileSelected; }
    void drawSelectionState(bool selected);
    // Whether the item may be selected (its `deny_sending` is not "true").
    bool canBeSelected() const;
    static bool canBeSelected(pugi::xml_node item);

    Image *thumbnail() const { return m_thumbnail; }
    Label *headline() const { return m_headline; }
    Label *description() const { return m_description; }
    Image *checkMark() const { return m_check; }

    bool isSelectableForAccessibility() const override;
    bool isSelectedForAccessibility() const override { return m_tileSelected; }

protected:
    void initialize() override;
    void dataChanged() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void commitData();
    void layoutTile();
    void followList(bool on);
    void updateAlpha();
    Texture thumbnailTexture() const;

    Image *m_thumbnail = nullptr;
    Label *m_headline = nullptr;
    Label *m_description = nullptr;
    Image *m_check = nullptr;
    QString m_contentStyle;
    qreal m_padding = 0;
    qreal m_gap = 0;
    std::optional<Skin> m_background;
    std::optional<Skin> m_selectedBackground;
    bool m_tileSelected = false;
    QMetaObject::Connection m_listConnection;
};
