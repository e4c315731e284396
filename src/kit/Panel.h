#pragma once

#include "kit/Kit.h"
#include "kit/Texture.h"

#include <QPointer>

class Header;

// A box with an optional title bar (a Header) across its top, a background skin and one content widget
// inside the paddings below the title bar. The content takes the panel's inner width; its height is its
// own (height for width where it has one, bounded by the room there is) or, with contentFillsHeight, all
// of the height below the title bar. The panel's size hint follows the title bar and the content.
class Panel : public KitBase<QWidget>
{
    Q_OBJECT
public:
    // The style name the title bar carries, so the theme styles panel title bars apart from other headers.
    static inline const QString HEADER_STYLE_NAME = QStringLiteral("kit-header-without-background");

    explicit Panel(QWidget *parent = nullptr);
    QString styleLookupKey() const override { return QStringLiteral("Panel"); }

    // The title bar, built on first use with the style name headerStyleName().
    Header *header();
    bool hasHeader() const { return m_hasHeader; }
    void setHasHeader(bool has);
    QString headerStyleName() const { return m_headerStyleName; }
    void setHeaderStyleName(const QString &name);
    QString title() const;
    void setTitle(const QString &title);

    QWidget *content() const { return m_content; }
    // The panel takes the content as a child; a previous content is deleted.
    void setContent(QWidget *content);
    // Gives the content back without deleting it: it is hidden and parentless afterwards.
    QWidget *takeContent();
    bool contentFillsHeight() const { return m_fillHeight; }
    void setContentFillsHeight(bool fill);

    Skin backgroundSkin() const { return m_background; }
    void setBackgroundSkin(const Skin &skin);
    int paddingTop() const { return m_padTop; }
    int paddingRight() const { return m_padRight; }
    int paddingBottom() const { return m_padBottom; }
    int paddingLeft() const { return m_padLeft; }
    void setPadding(int all) { setPaddings(all, all, all, all); }
    void setPaddings(int top, int right, int bottom, int left);

    // The height the panel wants at `width`: title bar, paddings and the content's height for its width.
    int preferredHeight(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void styleChanged() override { relayout(); }
    // Places title bar and content; subclasses that size themselves call it after a resize.
    virtual void relayout();
    int headerHeight(int width) const;
    int contentHeightFor(int width) const;

private:
    QPointer<Header> m_header;
    bool m_hasHeader = true;
    QString m_headerStyleName = HEADER_STYLE_NAME;
    QPointer<QWidget> m_content;
    bool m_fillHeight = false;
    Skin m_background;
    int m_padTop = 0;
    int m_padRight = 0;
    int m_padBottom = 0;
    int m_padLeft = 0;
    bool m_layingOut = false;
};
