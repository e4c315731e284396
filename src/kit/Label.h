#pragma once

#include "kit/Kit.h"
#include "kit/TextRenderer.h"

#include <functional>

// A text label. Its text renderer draws the text; the label keeps the settings (so they survive a change of
// renderer) and the paddings around the renderer. Plain text unless setHtmlMode(true).
class Label : public KitBase<QWidget>
{
    Q_OBJECT
public:
    using TextRendererFactory = std::function<TextRenderer *(Label *)>;

    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);
    ~Label() override;

    QString styleLookupKey() const override { return QStringLiteral("Label"); }

    QString text() const { return m_text; }
    void setText(const QString &text);
    TextFormat textFormat() const { return m_format; }
    void setTextFormat(const TextFormat &format);
    TextFormat disabledTextFormat() const { return m_disabledFormat; }
    bool hasDisabledTextFormat() const { return m_hasDisabledFormat; }
    void setDisabledTextFormat(const TextFormat &format);
    // Horizontal part: how lines align; vertical part: where the text block sits when the label is higher.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    qreal leading() const { return m_leading; }
    void setLeading(qreal leading);
    bool isHtmlMode() const { return m_html; }
    void setHtmlMode(bool on);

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

    // The renderer (created on first use with the factory, or a plain TextRenderer).
    TextRenderer *textRenderer() const;
    // Replaces the renderer by one of the factory (the current settings carry over). Null: the plain one.
    void setTextRendererFactory(TextRendererFactory factory);
    // On (the default): the label takes touches as one rectangle and the renderer gets none. Off: touches
    // reach the renderer (a link renderer needs them).
    bool simplifiedHitTest() const { return m_simplifiedHitTest; }
    void setSimplifiedHitTest(bool on);

    // HTML mode helpers, in label coordinates; see TextRenderer.
    QRectF characterBounds(int plainIndex) const;
    QString plainText() const;
    QString htmlText() const;
    QList<TextRenderer::Anchor> anchors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wordWrap; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySettings(TextRenderer *r) const;
    void placeRenderer() const;

    QString m_text;
    TextFormat m_format;
    TextFormat m_disabledFormat;
    bool m_hasDisabledFormat = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_wordWrap = false;
    qreal m_leading = 0;
    bool m_html = false;
    qreal m_padTop = 0, m_padRight = 0, m_padBottom = 0, m_padLeft = 0;
    bool m_simplifiedHitTest = true;
    TextRendererFactory m_factory;
    mutable TextRenderer *m_renderer = nullptr;
};
