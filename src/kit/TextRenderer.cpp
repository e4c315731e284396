/*
 * Measures and paints text in two ways: plain text through QTextLayout, HTML through a
 * QTextDocument. Setters store a value and call invalidate(); the next measurement, paint or
 * document query goes through validate(), which runs commit() and so rebuilds the document from
 * the settings as they are then. Measuring and painting of plain text share layoutPlain(), which
 * keeps sizes and drawn lines in agreement. In HTML mode a link's href is replaced by an index
 * into m_anchorTags, which htmlText() and anchors() turn back into the original attributes. The
 * document rests at the widget's width; measureText() borrows it at another width and then puts it
 * back.
 */
#include "kit/TextRenderer.h"

#include "kit/Kit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace {

// Prefix that rewriteAnchors() puts before a link's index and anchorIndex() looks for, so both
// must use the same text.
const QString ANCHOR_MARK = QStringLiteral("kitanchor:");

QString toLayoutText(const QString &text)
{
    // QTextLayout breaks lines only at U+2028.
    QString t = text;
    // The pair goes first: replaced one by one, its two characters would give two line breaks
    // instead of one.
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return t;
}

// Lists hold one entry per line in layout order, so drawPlain() can use a line number as index.
// The size is rounded up to whole pixels.
struct PlainLines
{
    QList<QPointF> origins; // relative to the block's top left, before horizontal alignment
    QList<qreal> widths;
    QSizeF size;
};

// Lays `layout` out in lines of at most `maxWidth` (no limit when negative or without wrap).
PlainLines layoutPlain(QTextLayout &layout, qreal maxWidth, bool wordWrap, qreal leading)
{
    QTextOption opt;
    // The wrapping mode may split a word that is wider than the line, so a long word does not run
    // over the limit.
    opt.setWrapMode(wordWrap && maxWidth >= 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                              : QTextOption::NoWrap);
    layout.setTextOption(opt);
    layout.setCacheEnabled(true);
    PlainLines out;
    // A limit of 0 is raised to 1 so that lines keep a usable width; 1e7 stands for no limit.
    const qreal lineWidth = wordWrap && maxWidth >= 0 ? qMax<qreal>(1, maxWidth) : 1e7;
    qreal y = 0;
    qreal w = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        // Leading goes before each line but the first. Three lines of height 20 with leading 4
        // start at 0, 24 and 48, and the total is 68.
        if (!out.origins.isEmpty())
            y += leading;
        line.setPosition(QPointF(0, y));
        out.origins.append(QPointF(0, y));
        // The natural width is what the text itself occupies; the line's own width is the limit
        // set above and may be 1e7.
        out.widths.append(line.naturalTextWidth());
        w = qMax(w, line.naturalTextWidth());
        y += line.height();
    }
    layout.endLayout();
    // Strongly negative leading can pull the end above the start: two lines of height 20 with
    // leading -50 end at -10, which becomes 0.
    out.size = QSizeF(std::ceil(w), std::ceil(qMax<qreal>(0, y)));
    return out;
}

// Works on single UTF-16 units; both halves of a surrogate pair take the default branch and stay
// together.
QString escapeHtml(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case 0x00A0:
            out += QLatin1String("&nbsp;");
            break;
        // Line breaks arrive as U+2028 from toLayoutText() as well as from the document's
        // fragments.
        case 0x2028:
            out += QLatin1String("<br />");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Attribute values as the user agent sees them: entities decoded.
QString decodeEntities(const QString &v)
{
    if (!v.contains(QLatin1Char('&')))
        return v;
    // The closing semicolon is required, so a bare ampersand in a query such as a=1&b=2 stays as
    // it is.
    static const QRegularExpression re(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z]+);"));
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(v);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(v).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString name = m.captured(1);
        char32_t code = 0;
        if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
            code = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(QLatin1Char('#')))
            code = name.mid(1).toUInt();
        else if (name == QLatin1String("amp"))
            code = '&';
        else if (name == QLatin1String("lt"))
            code = '<';
        else if (name == QLatin1String("gt"))
            code = '>';
        else if (name == QLatin1String("quot"))
            code = '"';
        else if (name == QLatin1String("apos"))
            code = '\'';
        else if (name == QLatin1String("nbsp"))
            code = 0xA0;
        // Zero means an unknown name or a number that did not parse or fit; such an entity is kept
        // as written. The output is not scanned again, so an escaped ampersand followed by lt;
        // decodes one level only.
        if (code > 0 && code <= 0x10FFFF)
            out += QString::fromUcs4(&code, 1);
        else
            out += m.captured(0);
    }
    out += QStringView(v).mid(last);
    return out;
}

// Turns kitanchor:3 into 3. Text outside links, or an href without the mark or a valid number,
// gives -1.
int anchorIndex(const QTextCharFormat &f)
{
    const QString href = f.anchorHref();
    if (!href.startsWith(ANCHOR_MARK))
        return -1;
    bool ok = false;
    const int n = href.mid(ANCHOR_MARK.size()).toInt(&ok);
    return ok ? n : -1;
}

} // namespace

namespace {
// Texts come from servers: an image or style sheet they name is never read, from a file or anywhere else.
class ResourceFreeDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    // An invalid variant means that there is no such resource. Overriding this also skips the base
    // version's attempt to read the URL as a local file.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};
} // namespace

TextRenderer::TextRenderer(QWidget *parent) : QWidget(parent)
{
    // The scale is read once, at construction, and becomes part of the default format.
    m_format.size = 16.0 * Kit::scale();
    m_format.color = 0x333333;
}

TextRenderer::~TextRenderer() = default;

void TextRenderer::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
}

void TextRenderer::setTextFormat(const TextFormat &format)
{
    if (format == m_format)
        return;
    m_format = format;
    invalidate();
}

// An equal format is not skipped as in the other setters: the flag may be off while the same
// format is still stored from earlier.
void TextRenderer::setDisabledTextFormat(const TextFormat &format)
{
    m_disabledFormat = format;
    m_hasDisabledFormat = true;
    invalidate();
}

// The format itself stays stored; effectiveFormat() just stops choosing it.
void TextRenderer::clearDisabledTextFormat()
{
    m_hasDisabledFormat = false;
    invalidate();
}

void TextRenderer::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    invalidate();
}

void TextRenderer::setWordWrap(bool on)
{
    if (on == m_wordWrap)
        return;
    m_wordWrap = on;
    // Keeps the size policy in step with hasHeightForWidth(): only wrapped text has a height that
    // depends on the width.
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(on);
    setSizePolicy(sp);
    invalidate();
}

void TextRenderer::setLeading(qreal leading)
{
    if (leading == m_leading)
        return;
    m_leading = leading;
    invalidate();
}

void TextRenderer::setHtmlMode(bool on)
{
    if (on == m_html)
        return;
    m_html = on;
    invalidate();
}

void TextRenderer::invalidate()
{
    // A setter called from within commit() still stores its value but signals and schedules
    // nothing. To reach the document it must run before setDocumentHtml(), which applies the
    // settings.
    if (m_committing)
        return;
    m_dirty = true;
    m_measureCache.clear();
    updateGeometry();
    update();
    // Slots run at once and may measure straight away, so setters store their value before calling
    // invalidate(), and the dirty flag is set before this.
    emit textLayoutChanged();
}

void TextRenderer::validate() const
{
    if (!m_dirty)
        return;
    // Measuring is const, but committing changes the renderer; the cast lets the first const query
    // do the pending work.
    auto *self = const_cast<TextRenderer *>(this);
    self->m_committing = true;
    self->commit();
    self->m_committing = false;
    // The flag is cleared only after commit() returns. An override must therefore not call
    // measureText(), document() or anything else that validates, since that would start another
    // commit.
    self->m_dirty = false;
    m_measureCache.clear();
}

// Plain mode has nothing to prepare, because measuring and painting read m_text directly.
void TextRenderer::commit()
{
    if (m_html)
        setDocumentHtml(m_text);
}

// isEnabled() is also false when an ancestor is disabled, so the disabled format then applies too.
TextFormat TextRenderer::effectiveFormat() const
{
    return (!isEnabled() && m_hasDisabledFormat) ? m_disabledFormat : m_format;
}

void TextRenderer::ensureDocument() const
{
    if (!m_doc) {
        // The renderer is the document's parent and deletes it. It is created on first need, so a
        // plain renderer has none.
        m_doc = new ResourceFreeDocument(const_cast<TextRenderer *>(this));
        // Without a margin the text starts at the widget's edge, as plain text does.
        m_doc->setDocumentMargin(0);
        m_doc->setUndoRedoEnabled(false);
    }
}

QString TextRenderer::rewriteAnchors(const QString &html)
{
    // The document keeps only href and name of a link. The start tags' own attributes are kept here, and each
    // link points to its entry, so a link renderer sees title and target as written.
    static const QRegularExpression tagRe(QStringLiteral("<a(\\s[^>]*)?>"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Group 1 is the name; the value lands in group 2 with double quotes, 3 with single quotes or
    // 4 without quotes.
    static const QRegularExpression attrRe(
        QStringLiteral("([A-Za-z_:][-A-Za-z0-9_:.]*)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+)))?"));
    // Indexes restart at 0 with each HTML text, so this list and the document's content have to be
    // replaced together.
    m_anchorTags.clear();
    QString out;
    out.reserve(html.size() + 64);
    qsizetype last = 0;
    auto it = tagRe.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        QMap<QString, QString> attrs;
        QString kept;
        auto ai = attrRe.globalMatch(m.captured(1));
        while (ai.hasNext()) {
            const QRegularExpressionMatch a = ai.next();
            const QString name = a.captured(1).toLower();
            QString value = a.captured(2);
            // A group that took no part in the match is null, so the three forms are tried in
            // turn. An attribute without a value ends up with an empty one.
            if (value.isNull())
                value = a.captured(3);
            if (value.isNull())
                value = a.captured(4);
            // When a name occurs twice, the later value wins.
            attrs.insert(name, decodeEntities(value));
            if (name != QLatin1String("href"))
                kept += QLatin1Char(' ') + a.captured(0);
        }
        // The index is the list's size before the append below, hence the entry's position. A
        // first tag with href x and title t gets href kitanchor:0 and keeps its title. The kept
        // attributes are filled in last, so a percent sign in them is not taken for a placeholder.
        out += QStringLiteral("<a href=\"%1%2\"%3>").arg(ANCHOR_MARK).arg(m_anchorTags.size()).arg(kept);
        m_anchorTags.append(attrs);
    }
    out += QStringView(html).mid(last);
    return out;
}

void TextRenderer::setDocumentHtml(const QString &html)
{
    ensureDocument();
    // The content comes before the format: applyDocumentFormat() merges block settings into the
    // paragraphs that exist at that moment.
    m_doc->setHtml(rewriteAnchors(html));
    applyDocumentFormat();
    m_measureCache.clear();
    update();
}

// Applies font, alignment, wrapping and leading without parsing the HTML again, so changeEvent()
// can use it alone. The text colour is not set here; paintEvent() passes it through the palette.
void TextRenderer::applyDocumentFormat() const
{
    const TextFormat f = effectiveFormat();
    m_doc->setDefaultFont(f.font());
    QTextOption opt = m_doc->defaultTextOption();
    // The document handles only the horizontal part; documentOffsetY() covers the vertical one.
    opt.setAlignment(m_alignment & Qt::AlignHorizontal_Mask);
    opt.setWrapMode(m_wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_doc->setDefaultTextOption(opt);
    QTextCursor c(m_doc);
    c.select(QTextCursor::Document);
    QTextBlockFormat bf;
    // Paragraphs follow each other like lines; the leading is the only extra space.
    bf.setTopMargin(0);
    bf.setBottomMargin(0);
    bf.setAlignment(m_alignment & Qt::AlignHorizontal_Mask);
    bf.setLineHeight(m_leading, QTextBlockFormat::LineDistanceHeight);
    // Merging changes just the properties set above; others that the HTML gave a paragraph, such
    // as an indent, remain.
    c.mergeBlockFormat(bf);
    layoutDocument(width() > 0 ? width() : -1);
}

// A negative width means no limit. Without wrapping a real width is still passed on, because
// centring and right alignment need it.
void TextRenderer::layoutDocument(qreal w) const
{
    if (!m_wordWrap && w < 0) {
        m_doc->setTextWidth(-1);
        return;
    }
    // Setting the width lays the whole document out again, and paints come through here, so an
    // unchanged width is skipped.
    if (!qFuzzyCompare(m_doc->textWidth(), w))
        m_doc->setTextWidth(w);
}

// The renderer keeps ownership of the returned document.
QTextDocument *TextRenderer::document() const
{
    validate();
    if (!m_html)
        return nullptr;
    ensureDocument();
    layoutDocument(width() > 0 ? width() : -1);
    return m_doc;
}

QSizeF TextRenderer::measureText(qreal maxWidth) const
{
    validate();
    // Widths are cached in quarter pixels: 100.1 gives key 400 and 100.2 gives 401. The key -1
    // stands for no limit and cannot clash, as real widths give 0 or more.
    const int key = m_wordWrap && maxWidth >= 0 ? qRound(maxWidth * 4) : -1;
    auto hit = m_measureCache.constFind(key);
    if (hit != m_measureCache.constEnd())
        return *hit;
    QSizeF size;
    if (m_html) {
        ensureDocument();
        const qreal saved = width() > 0 ? width() : -1;
        if (m_wordWrap && maxWidth >= 0) {
            m_doc->setTextWidth(maxWidth);
            // The ideal width is what the wrapped text really uses, often less than the limit; the
            // minimum stops an unbreakable part from reporting more than was allowed.
            size = QSizeF(std::ceil(qMin(m_doc->idealWidth(), maxWidth)), std::ceil(documentHeight()));
        } else {
            m_doc->setTextWidth(-1);
            size = QSizeF(std::ceil(m_doc->idealWidth()), std::ceil(documentHeight()));
        }
        // Puts the document back to the widget's width, on which painting and characterBounds()
        // depend.
        layoutDocument(saved);
    } else {
        size = measurePlain(m_text, effectiveFormat(), maxWidth, m_wordWrap, m_leading);
    }
    m_measureCache.insert(key, size);
    return size;
}

// The hint is the unwrapped size, even with word wrap on; heightForWidth() gives the height for a
// narrower width.
QSize TextRenderer::sizeHint() const
{
    return measureText(-1).toSize();
}

QSize TextRenderer::minimumSizeHint() const
{
    // A zero minimum lets a layout make the widget smaller than its text.
    return QSize(0, 0);
}

int TextRenderer::heightForWidth(int w) const
{
    return qCeil(measureText(w).height());
}

// An empty document still has one block with a line's height; it counts as 0 here, as empty text
// does in measurePlain().
qreal TextRenderer::documentHeight() const
{
    // The document adds the line distance after every line, the last one too; the leading only belongs
    // between lines.
    if (m_doc->isEmpty())
        return 0;
    // Two lines of height 20 with leading 4 make the document 48 high, and the result is 44.
    return qMax<qreal>(0, m_doc->size().height() - m_leading);
}

// Needs the document laid out at the widget's width first. Text taller than the widget gives a
// negative offset: 50 in a height of 30 gives -20 at the bottom and -10 when centred, so its top
// is cut off.
qreal TextRenderer::documentOffsetY() const
{
    const qreal h = documentHeight();
    if (m_alignment & Qt::AlignBottom)
        return height() - h;
    if (m_alignment & Qt::AlignVCenter)
        return (height() - h) / 2;
    return 0;
}

QRectF TextRenderer::characterBounds(int plainIndex) const
{
    QTextDocument *doc = document();
    // The character count includes the end mark of the last paragraph, which is no shown
    // character, hence the minus one.
    if (!doc || plainIndex < 0 || plainIndex >= doc->characterCount() - 1)
        return {};
    doc->documentLayout(); // lays the document out if needed
    const QTextBlock block = doc->findBlock(plainIndex);
    if (!block.isValid())
        return {};
    const int rel = plainIndex - block.position();
    if (rel >= block.length() - 1)
        return {}; // the paragraph end
    if (block.text().at(rel) == QChar::LineSeparator)
        return {};
    const QTextLayout *layout = block.layout();
    if (!layout)
        return {};
    const QTextLine line = layout->lineForTextPosition(rel);
    if (!line.isValid())
        return {};
    // In right-to-left text the leading edge lies to the right of the trailing one, so the
    // rectangle below takes the smaller x and the absolute difference.
    const qreal x1 = line.cursorToX(rel, QTextLine::Leading);
    const qreal x2 = line.cursorToX(rel, QTextLine::Trailing);
    // Line coordinates are relative to the paragraph's layout; this adds the paragraph's place and
    // the same vertical offset that paintEvent() applies.
    const QPointF origin = layout->position() + QPointF(0, documentOffsetY());
    return QRectF(qMin(x1, x2), line.y(), qAbs(x2 - x1), line.height()).translated(origin);
}

QString TextRenderer::plainText() const
{
    QTextDocument *doc = document();
    // toPlainText() swaps special characters one for one, so indexes into the result fit
    // characterBounds() and the anchor ranges.
    return doc ? doc->toPlainText() : m_text;
}

QString TextRenderer::htmlText() const
{
    QTextDocument *doc = document();
    if (!doc)
        return QLatin1String("<p>") + escapeHtml(toLayoutText(m_text)) + QLatin1String("</p>");
    QString out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        out += QLatin1String("<p>");
        int openAnchor = -1;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            const int a = anchorIndex(f);
            // A link may consist of several fragments, for example when part of it is bold. The
            // tag is opened or closed only when the index changes, so such a link stays whole and
            // two adjacent links stay apart.
            if (a != openAnchor) {
                if (openAnchor >= 0)
                    out += QLatin1String("</a>");
                if (a >= 0) {
                    out += QLatin1String("<a");
                    // The map iterates by key, so attributes come out in alphabetical order rather
                    // than in source order.
                    const auto &attrs = m_anchorTags.value(a);
                    for (auto ai = attrs.constBegin(); ai != attrs.constEnd(); ++ai)
                        out += QStringLiteral(" %1=\"%2\"").arg(ai.key(), escapeHtml(ai.value()));
                    out += QLatin1Char('>');
                }
                openAnchor = a;
            }
            // Bold and italic are opened and closed within one fragment, which keeps them properly
            // nested inside a link.
            const bool bold = f.fontWeight() >= QFont::Bold;
            const bool italic = f.fontItalic();
            if (bold)
                out += QLatin1String("<b>");
            if (italic)
                out += QLatin1String("<i>");
            out += escapeHtml(frag.text());
            if (italic)
                out += QLatin1String("</i>");
            if (bold)
                out += QLatin1String("</b>");
        }
        // A link that runs on into the next paragraph is closed here and opened again there, since
        // openAnchor starts at -1 for each paragraph.
        if (openAnchor >= 0)
            out += QLatin1String("</a>");
        out += QLatin1String("</p>");
    }
    return out;
}

QList<TextRenderer::Anchor> TextRenderer::anchors() const
{
    QList<Anchor> out;
    QTextDocument *doc = document();
    if (!doc)
        return out;
    QHash<int, int> byTag; // tag index -> position in out
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int a = anchorIndex(frag.charFormat());
            if (a < 0)
                continue;
            const int start = frag.position();
            const int end = frag.position() + frag.length();
            auto found = byTag.constFind(a);
            if (found == byTag.constEnd()) {
                Anchor an;
                an.start = start;
                an.end = end;
                an.attributes = m_anchorTags.value(a);
                // The size before the append is the position the new entry takes. Positions are
                // stored instead of references because the list may move its entries as it grows.
                byTag.insert(a, out.size());
                out.append(an);
            } else {
                // Further fragments of the same tag widen its range: 3 to 6 and then 6 to 9 become
                // 3 to 9.
                Anchor &an = out[*found];
                an.start = qMin(an.start, start);
                an.end = qMax(an.end, end);
            }
        }
    }
    return out;
}

QSizeF TextRenderer::measurePlain(const QString &text, const TextFormat &format, qreal maxWidth,
                                  bool wordWrap, qreal leading)
{
    // QTextLayout would give empty text one line with a height; here it needs no room.
    if (text.isEmpty())
        return QSizeF(0, 0);
    QTextLayout layout(toLayoutText(text), format.font());
    return layoutPlain(layout, maxWidth, wordWrap, leading).size;
}

void TextRenderer::drawPlain(QPainter &p, const QRectF &rect, const QString &text, const TextFormat &format,
                             Qt::Alignment alignment, bool wordWrap, qreal leading)
{
    if (text.isEmpty())
        return;
    QTextLayout layout(toLayoutText(text), format.font());
    // Uses the same width rule as measuring, so the lines break where measurePlain() broke them
    // for this width.
    const PlainLines lines = layoutPlain(layout, wordWrap ? rect.width() : -1, wordWrap, leading);
    qreal y = rect.top();
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - lines.size.height();
    else if (alignment & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - lines.size.height()) / 2;
    // The painter belongs to the caller, so its pen is put back at the end. No clip is set: text
    // larger than the rectangle runs over it.
    p.save();
    p.setPen(format.qcolor());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        qreal x = rect.left();
        const qreal lw = lines.widths.at(i);
        // Each line is shifted by its own natural width, because the layout places all of them at
        // x 0.
        if (alignment & Qt::AlignRight)
            x = rect.right() - lw;
        else if (alignment & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - lw) / 2;
        // The same y serves all lines; draw() adds the position that layoutPlain() gave the line.
        line.draw(&p, QPointF(x, y));
    }
    p.restore();
}

void TextRenderer::paintEvent(QPaintEvent *)
{
    validate();
    QPainter p(this);
    p.setOpacity(Kit::effectiveAlpha(this));
    const TextFormat f = effectiveFormat();
    if (!m_html) {
        drawPlain(p, QRectF(rect()), m_text, f, m_alignment, m_wordWrap, m_leading);
        return;
    }
    ensureDocument();
    layoutDocument(width() > 0 ? width() : -1);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = palette();
    // HTML text without a colour of its own is drawn in the palette's text colour, so this is
    // where the format's colour takes effect.
    ctx.palette.setColor(QPalette::Text, f.qcolor());
    p.translate(0, documentOffsetY());
    m_doc->documentLayout()->draw(&p, ctx);
}

void TextRenderer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cached sizes stay valid because they are stored by requested width; plain text is laid out
    // anew at each paint.
    if (m_doc && m_html)
        layoutDocument(width() > 0 ? width() : -1);
}

void TextRenderer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Without a disabled format the enabled state does not change the text's look or size.
    if (event->type() == QEvent::EnabledChange && m_hasDisabledFormat) {
        m_measureCache.clear();
        if (m_doc && m_html)
            applyDocumentFormat();
        updateGeometry();
        update();
    }
}
