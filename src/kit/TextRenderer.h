#pragma once

#include "kit/TextFormat.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;
class QTextDocument;

// Draws the text of a Label. Plain text by default: the text is never interpreted as markup, whatever it
// looks like (texts from servers and users must not render as HTML). In HTML mode the text goes through a
// QTextDocument, which can report where each character lies, so a link-aware renderer can hit-test its links.
//
// The Label owns its renderer and pushes its settings into it; subclasses extend the commit step, which
// applies pending settings lazily before the renderer measures or paints.
class TextRenderer : public QWidget
{
    Q_OBJECT
public:
    // A link of the HTML text: its range in the plain text (end exclusive) and the attributes of its start
    // tag as written (attribute names in lower case, values unchanged).
    struct Anchor
    {
        int start = 0;
        int end = 0;
        QMap<QString, QString> attributes;
        QString href() const { return attributes.value(QStringLiteral("href")); }
    };

    explicit TextRenderer(QWidget *parent = nullptr);
    ~TextRenderer() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    TextFormat textFormat() const { return m_format; }
    void setTextFormat(const TextFormat &format);
    bool hasDisabledTextFormat() const { return m_hasDisabledFormat; }
    TextFormat disabledTextFormat() const { return m_disabledFormat; }
    void setDisabledTextFormat(const TextFormat &format);
    void clearDisabledTextFormat();
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    // Extra space between lines, in pixels (negative moves lines closer).
    qreal leading() const { return m_leading; }
    void setLeading(qreal leading);
    bool isHtmlMode() const { return m_html; }
    void setHtmlMode(bool on);

    // The size the text needs when it may be at most `maxWidth` wide (maxWidth < 0: no limit). Without word
    // wrap the width limit is ignored.
    QSizeF measureText(qreal maxWidth = -1) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wordWrap; }
    int heightForWidth(int width) const override;

    // HTML mode (plain mode: the text itself, no bounds, no anchors).
    // The document as laid out at the renderer's current width; null in plain mode.
    QTextDocument *document() const;
    // Bounds of the character at `plainIndex` of plainText(), in renderer coordinates; a null rectangle for
    // an index out of range or a character that takes no room (paragraph and line breaks).
    QRectF characterBounds(int plainIndex) const;
    QString plainText() const;
    // The shown text as simple HTML: one <p>...</p> per paragraph, <br /> for line breaks, links as <a> with
    // the attributes of their original start tag, <b>/<i> for bold and italic runs; every shown character
    // appears once and in order, either literally or as one entity (&amp; &lt; &gt; &quot; &nbsp;).
    QString htmlText() const;
    // The links with at least one shown character, in text order.
    QList<Anchor> anchors() const;

    // Plain-text drawing, shared with buttons and other controls that draw their own labels.
    static QSizeF measurePlain(const QString &text, const TextFormat &format, qreal maxWidth, bool wordWrap,
                               qreal leading);
    static void drawPlain(QPainter &p, const QRectF &rect, const QString &text, const TextFormat &format,
                          Qt::Alignment alignment, bool wordWrap, qreal leading);

signals:
    // The size the text needs may have changed.
    void textLayoutChanged();

protected:
    // Applies the pending text and settings. In HTML mode the base version gives the text to the document.
    // Runs before the renderer measures or paints whenever something changed.
    virtual void commit();
    // Marks the settings as changed; the next measure or paint commits them.
    void invalidate();
    void validate() const;
    // Sets `html` as the document's content with the current format, alignment, wrapping and leading (for
    // subclasses that transform the text before showing it).
    void setDocumentHtml(const QString &html);
    TextFormat effectiveFormat() const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ensureDocument() const;
    void applyDocumentFormat() const;
    void layoutDocument(qreal width) const;
    qreal documentHeight() const;
    qreal documentOffsetY() const;
    QString rewriteAnchors(const QString &html);

    QString m_text;
    TextFormat m_format;
    TextFormat m_disabledFormat;
    bool m_hasDisabledFormat = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_wordWrap = false;
    qreal m_leading = 0;
    bool m_html = false;

    bool m_dirty = true;
    bool m_committing = false;
    mutable QTextDocument *m_doc = nullptr;
    // Attributes of the n-th <a> start tag of the HTML text; the document's anchors point here.
    QList<QMap<QString, QString>> m_anchorTags;
    mutable QHash<int, QSizeF> m_measureCache;
};
