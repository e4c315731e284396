/*
 * Checks how Label measures, lays out and describes its text, in plain mode and in HTML mode. A
 * label passes its text and format to a TextRenderer, and the tests look at both ends: sizes,
 * anchors and character bounds on the label, the document and commit count on the renderer.
 * Character indexes refer to plainText(), which ties anchors, bounds and shown text together. The
 * application font and the current style registry are global, so the tests that change them put
 * them back.
 */
#include "kit/Label.h"
#include "kit/StyleRegistry.h"
#include "platform/EmbeddedResources.h"

#include <QApplication>
#include <QFontInfo>

#include <QAccessible>
#include <QTest>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

namespace {

// Reads HTML the way a link renderer does: markup runs "<...>" stand for nothing except a paragraph end
// ("</p") or a line break ("<br"), which stand for one character; an entity "&...;" stands for one
// character. Returns the shown characters (paragraph ends and breaks as '\n').
QString shownCharacters(const QString &html)
{
    // The input has to be well formed: each '<' needs a later '>' and each '&' a later ';',
    // because the scan continues from the position after the closing character.
    QString out;
    int i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            const int end = int(html.indexOf(QLatin1Char('>'), i));
            // Lower case makes the tag checks below independent of how the markup spells its tags.
            const QString run = html.mid(i, end - i + 1).toLower();
            if (run.startsWith(QLatin1String("</p")) || run.startsWith(QLatin1String("<br")))
                out += QLatin1Char('\n');
            i = end + 1;
        } else if (c == QLatin1Char('&')) {
            const int end = int(html.indexOf(QLatin1Char(';'), i));
            const QString entity = html.mid(i, end - i + 1);
            // A non-breaking space is mapped to an ordinary one, so a caller has to do the same to
            // the text it compares with. An entity outside this list becomes '?', which makes such
            // a comparison fail visibly.
            static const QHash<QString, QChar> known{
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", QChar(' ')}};
            out += known.value(entity, QChar('?'));
            i = end + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Counts the commits a label triggers and otherwise behaves like the base renderer, whose
// constructors it inherits.
class MarkingRenderer : public TextRenderer
{
public:
    using TextRenderer::TextRenderer;
    int commits = 0;

protected:
    void commit() override
    {
        ++commits;
        TextRenderer::commit();
    }
};

} // namespace

class TestKitLabel : public QObject
{
    Q_OBJECT

private slots:
    void plainText_isNeverInterpretedAsMarkup_data();
    void plainText_isNeverInterpretedAsMarkup();
    void htmlMode_linkRangesAndAttributesAsWritten();
    void htmlMode_readsNoImageItNames();
    void htmlMode_htmlTextShowsEveryCharacterOnceInOrder();
    void htmlMode_characterBoundsFollowTextAndPadding();
    void htmlMode_wrappedLinkSpansTwoLines();
    void htmlMode_centredLinesStartInTheMiddle();
    void leading_addsSpaceBetweenLines_data();
    void leading_addsSpaceBetweenLines();
    void wordWrap_heightGrowsAsWidthShrinks();
    void disabledFormat_usedWhileDisabled();
    void rendererFactory_keepsSettingsAndCanTakeTouches();
    void styling_byNameAtInitAndAgainWhenNamesChange();
    void accessibleName_isTheShownText();
    void emptyFamily_resolvesToTheApplicationFontNotAFallbackFace();

private:
    // A member, so it outlives the label in the styling test. That test empties it again when it
    // is done.
    StyleRegistry m_registry;
};

// Each row looks like markup to a function that guesses the format from the content. In plain mode
// a label must not guess.
void TestKitLabel::plainText_isNeverInterpretedAsMarkup_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("tags") << "<b>Bold</b> <i>not</i>";
    QTest::newRow("entity") << "Tom &amp; Jerry";
    QTest::newRow("link") << "<a href=\"event:3\">x</a>";
    QTest::newRow("rich text sniffing bait") << "<html><body><p>Hi</p></body></html>";
}

void TestKitLabel::plainText_isNeverInterpretedAsMarkup()
{
    QFETCH(QString, text);
    Label label(text);
    QCOMPARE(label.plainText(), text);
    // Plain mode works without a text document, so its absence shows that no HTML path was taken.
    QVERIFY(!label.textRenderer()->document());
    QVERIFY(label.anchors().isEmpty());
    // Measured as the literal characters: wider than the text without its markup would be.
    Label stripped(QTextDocumentFragment::fromHtml(text).toPlainText());
    QVERIFY(label.sizeHint().width() > stripped.sizeHint().width());
}

void TestKitLabel::htmlMode_linkRangesAndAttributesAsWritten()
{
    // The markup mixes upper and lower case on purpose. Attribute names are looked up in lower
    // case, while values such as "Content:AB12" keep the case they were written in.
    Label label;
    label.setHtmlMode(true);
    label.setText(
        QStringLiteral("<p>Go <A HREF=\"Content:AB12\" Title=\"Cover\" target=\"_blank\">here</A> or "
                       "<a href=\"event:3\" target=\"\">there</a>.</p>"));
    QCOMPARE(label.plainText(), QStringLiteral("Go here or there."));
    const QList<TextRenderer::Anchor> anchors = label.anchors();
    QCOMPARE(anchors.size(), 2);
    // Ranges are half open and count characters of the plain text. In "Go here or there." the word
    // "here" covers 3 to 6, so its end is 7; "there" covers 11 to 15 and ends at 16.
    QCOMPARE(anchors.at(0).start, 3);
    QCOMPARE(anchors.at(0).end, 7);
    QCOMPARE(anchors.at(0).href(), QStringLiteral("Content:AB12"));
    QCOMPARE(anchors.at(0).attributes.value(QStringLiteral("title")), QStringLiteral("Cover"));
    QCOMPARE(anchors.at(0).attributes.value(QStringLiteral("target")), QStringLiteral("_blank"));
    QCOMPARE(anchors.at(1).start, 11);
    QCOMPARE(anchors.at(1).end, 16);
    QCOMPARE(anchors.at(1).href(), QStringLiteral("event:3"));
    // Asks for presence because value() returns an empty string for a missing attribute too. An
    // empty target must stay distinguishable from none.
    QVERIFY(anchors.at(1).attributes.contains(QStringLiteral("target")));
    // The document is reachable for renderers that need more.
    QVERIFY(label.textRenderer()->document());
}

void TestKitLabel::htmlMode_htmlTextShowsEveryCharacterOnceInOrder()
{
    Label label;
    label.setHtmlMode(true);
    label.setText(
        QStringLiteral("<p>Fish &amp; chips &lt;3 \"quoted\"<br>next&nbsp;line</p>"
                       "<p><b>Bold</b> <a href=\"event:1\" title=\"A &quot;B&quot;\">link</a></p>"));
    const QString html = label.htmlText();
    // Each paragraph end stands for one character, as the paragraph separator does in the plain text.
    const QString shown = shownCharacters(html);
    QString plain = label.plainText();
    // Matches shownCharacters(), which turns the &nbsp; entity into an ordinary space.
    plain.replace(QChar::Nbsp, QLatin1Char(' '));
    // The HTML closes both paragraphs, while the plain text has a separator only between them. The
    // one extra line end at the end makes up for this.
    QCOMPARE(shown, plain + QLatin1Char('\n'));
    // The quotes inside the title have to stay escaped in the output, or the attribute would end
    // after "A ".
    QVERIFY(html.contains(QLatin1String("<a href=\"event:1\" title=\"A &quot;B&quot;\">link</a>")));
    QVERIFY(html.contains(QLatin1String("<b>Bold</b>")));
}

void TestKitLabel::htmlMode_characterBoundsFollowTextAndPadding()
{
    Label label;
    label.setHtmlMode(true);
    // Top 5 and left 10, so the first character must start at 10, 5. Bounds are given in label
    // coordinates, paddings included.
    label.setPaddings(5, 0, 0, 10);
    label.setText(QStringLiteral("<p>ab<a href=\"x\">cd</a></p><p>second</p>"));
    label.resize(400, 200);
    const QRectF a = label.characterBounds(0);
    const QRectF b = label.characterBounds(1);
    const QRectF c = label.characterBounds(2);
    QVERIFY(!a.isNull() && !b.isNull() && !c.isNull());
    QVERIFY(qAbs(a.left() - 10) < 0.5);
    QVERIFY(qAbs(a.top() - 5) < 0.5);
    // Neighbouring characters touch, even across the start of the link between "b" and "c". Half a
    // pixel is allowed for fractional glyph widths.
    QVERIFY(qAbs(b.left() - a.right()) < 0.5);
    QVERIFY(qAbs(c.left() - b.right()) < 0.5);
    // Index 4 is the paragraph break: no bounds; index 5 starts the next line.
    QVERIFY(label.characterBounds(4).isNull());
    const QRectF s = label.characterBounds(5);
    QVERIFY(s.top() >= a.bottom() - 0.5);
    QVERIFY(qAbs(s.left() - 10) < 0.5);
    // An index before the start or at the length of the text yields a null rectangle, so callers
    // can probe without checking the range first.
    QVERIFY(label.characterBounds(-1).isNull());
    QVERIFY(label.characterBounds(label.plainText().size()).isNull());
}

void TestKitLabel::htmlMode_wrappedLinkSpansTwoLines()
{
    Label label;
    label.setHtmlMode(true);
    label.setWordWrap(true);
    label.setText(QStringLiteral("<p>Intro <a href=\"event:9\">a link that is long enough to wrap</a></p>"));
    // The height is asked for the same width the label then gets, so the wrapped text has all the
    // room it needs.
    label.resize(120, label.heightForWidth(120));
    const TextRenderer::Anchor link = label.anchors().value(0);
    const QRectF first = label.characterBounds(link.start);
    // The end of an anchor is exclusive, so its last character is at end - 1.
    const QRectF last = label.characterBounds(link.end - 1);
    QVERIFY(!first.isNull() && !last.isNull());
    // More than 5 pixels lower can only be another line, as characters on one line in the same
    // font share their top.
    QVERIFY2(last.top() > first.top() + 5,
             qPrintable(QStringLiteral("%1 %2").arg(first.top()).arg(last.top())));
    for (int i = 0; i < label.plainText().size(); ++i) {
        const QRectF r = label.characterBounds(i);
        // Characters without bounds are skipped. The others must stay within the width of 120,
        // with half a pixel for rounding.
        if (!r.isNull())
            QVERIFY(r.right() <= 120.5);
    }
}

void TestKitLabel::htmlMode_centredLinesStartInTheMiddle()
{
    Label label;
    label.setHtmlMode(true);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.setText(QStringLiteral("<p>ab</p>"));
    label.resize(400, 50);
    const QRectF a = label.characterBounds(0), b = label.characterBounds(1);
    // The midpoint between the left edge of "a" and the right edge of "b" is the centre of the
    // line, expected at half of 400. Bounds that ignored the alignment would start at the left
    // edge.
    const qreal middle = (a.left() + b.right()) / 2;
    QVERIFY2(qAbs(middle - 200) <= 1, qPrintable(QString::number(middle)));
}

void TestKitLabel::leading_addsSpaceBetweenLines_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("text");
    // Both rows show three lines. The HTML row reaches them through a line break and a paragraph
    // end, so both kinds of boundary are covered.
    QTest::newRow("plain") << false << "first\nsecond\nthird";
    QTest::newRow("html") << true << "<p>first<br>second</p><p>third</p>";
}

void TestKitLabel::leading_addsSpaceBetweenLines()
{
    QFETCH(bool, html);
    QFETCH(QString, text);
    Label label;
    label.setHtmlMode(html);
    label.setWordWrap(true);
    label.setText(text);
    // At 500 pixels none of the short lines wraps, so the height differs by the leading alone.
    const int base = label.heightForWidth(500);
    label.setLeading(8);
    // Three lines have two gaps, so a leading of 8 adds 16 and not 24: nothing is added after the
    // last line.
    QVERIFY2(qAbs(label.heightForWidth(500) - (base + 16)) <= 1,
             qPrintable(QStringLiteral("%1 -> %2").arg(base).arg(label.heightForWidth(500))));
    // A new leading replaces the old one. The result is compared with the original height again:
    // two gaps of -4 make it 8 lower.
    label.setLeading(-4);
    QVERIFY(qAbs(label.heightForWidth(500) - (base - 8)) <= 1);
}

void TestKitLabel::wordWrap_heightGrowsAsWidthShrinks()
{
    Label label(QStringLiteral("Several words that will need more than one line when narrow"));
    // Without word wrap the height does not depend on the width, and a layout must not be told
    // that it does.
    QCOMPARE(label.hasHeightForWidth(), false);
    const int oneLine = label.sizeHint().height();
    label.setWordWrap(true);
    label.setPaddings(4, 4, 4, 4);
    QVERIFY(label.hasHeightForWidth());
    // At this width everything fits on one line, which leaves the line height plus 4 above and 4
    // below.
    QCOMPARE(label.heightForWidth(5000), oneLine + 8);
    // The side paddings leave 92 of the 100 pixels for text, which forces the sentence onto at
    // least three lines.
    QVERIFY(label.heightForWidth(100) >= 3 * oneLine);
    // Without wrap the text stays on one line, whatever the width.
    label.setWordWrap(false);
    QCOMPARE(label.sizeHint().height(), oneLine + 8);
}

void TestKitLabel::disabledFormat_usedWhileDisabled()
{
    Label label(QStringLiteral("Prompt"));
    label.setTextFormat(TextFormat(QString(), 14, 0x333333));
    // Size 40 against 14 is almost three times as high, so the factor of two below holds for any
    // ordinary font.
    label.setDisabledTextFormat(TextFormat(QString(), 40, 0x8A8A8A));
    const int enabledH = label.sizeHint().height();
    label.setEnabled(false);
    QVERIFY(label.sizeHint().height() > enabledH * 2);
    label.setEnabled(true);
    QCOMPARE(label.sizeHint().height(), enabledH);
}

void TestKitLabel::rendererFactory_keepsSettingsAndCanTakeTouches()
{
    QWidget root;
    root.resize(400, 100);
    auto *label = new Label(&root);
    label->setText(QStringLiteral("<p>x <a href=\"event:1\">link</a></p>"));
    label->setHtmlMode(true);
    label->setTextFormat(TextFormat(QString(), 22, 0x333333));
    label->setGeometry(0, 0, 400, 100);
    MarkingRenderer *made = nullptr;
    // Installed after text, mode and format have been set. The replacement has to receive all of
    // them from the label, as nothing sets them again afterwards.
    label->setTextRendererFactory([&made](Label *owner) {
        made = new MarkingRenderer(owner);
        return made;
    });
    QVERIFY(made);
    QCOMPARE(label->textRenderer(), made);
    QCOMPARE(made->text(), label->text());
    QVERIFY(made->isHtmlMode());
    QCOMPARE(made->textFormat().size, 22.0);
    QCOMPARE(label->anchors().size(), 1);
    // Shows that the label calls the overridden commit() of the new renderer, not just that it
    // stores the object.
    QVERIFY(made->commits > 0);
    root.show();
    // The plain rectangle hit test keeps touches on the label; switched off, they reach the renderer.
    QCOMPARE(root.childAt(20, 10), label);
    label->setSimplifiedHitTest(false);
    QCOMPARE(root.childAt(20, 10), made);
}

void TestKitLabel::styling_byNameAtInitAndAgainWhenNamesChange()
{
    StyleRegistry::setCurrent(&m_registry);
    m_registry.add(QStringLiteral("Label"), QStringLiteral("label-popup-text"), [](QWidget *w) {
        auto *l = static_cast<Label *>(w);
        l->setAlignment(Qt::AlignHCenter);
        l->setWordWrap(true);
        l->setLeading(4);
    });
    Label label(QStringLiteral("Text"));
    // Nothing is registered under this name, so initialisation leaves word wrap off. That gives
    // the later change of name something to switch on.
    label.setStyleName(QStringLiteral("label-product-text"));
    // Triggers the styling step without showing the label.
    label.ensureInitialized();
    QVERIFY(!label.wordWrap());
    label.setStyleName(QStringLiteral("label-popup-text"));
    QVERIFY(label.wordWrap());
    QCOMPARE(label.leading(), 4.0);
    // The mask removes the vertical part, which may be set as well and is of no interest here.
    QCOMPARE(label.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    StyleRegistry::setCurrent(nullptr);
    m_registry.clear();
}

void TestKitLabel::accessibleName_isTheShownText()
{
    Label label;
    label.setHtmlMode(true);
    label.setText(QStringLiteral("<p>Tom &amp; <b>Jerry</b></p>"));
    // Asks through the accessibility interface, as a screen reader does, so the role and the
    // decoded text are checked where they are used.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&label);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Tom & Jerry"));
}

void TestKitLabel::emptyFamily_resolvesToTheApplicationFontNotAFallbackFace()
{
    initEmbeddedResources();
    const QString ui = uiFontFamily();
    QVERIFY(!ui.isEmpty());
    // The application font is shared by the whole process, so it is kept here and restored at the
    // end.
    const QFont before = QApplication::font();
    QFont appFont = before;
    appFont.setFamily(ui);
    QApplication::setFont(appFont);

    TextFormat plain(QString(), 21.5, 0x333333, QFont::Bold);
    const QFont f = plain.font();
    // QFontInfo reports the family that was really resolved. QFont::family() would only repeat the
    // requested name and could hide a substitution.
    QCOMPARE(QFontInfo(f).family(), QFontInfo(appFont).family());
    QCOMPARE(QFontInfo(f).family(), ui);
    // Size and weight still come from the format, not from the application font.
    QCOMPARE(f.weight(), QFont::Bold);
    // The format's size is in pixels and becomes points at 96 pixels per inch: 21.5 * 72 / 96 =
    // 16.125.
    QCOMPARE(f.pointSizeF(), 21.5 * 72.0 / 96.0);
    // A named family is kept.
    QCOMPARE(TextFormat(QStringLiteral("DejaVu Sans"), 12, 0).font().family(), QStringLiteral("DejaVu Sans"));

    QApplication::setFont(before);
}

QTEST_MAIN(TestKitLabel)
// An image the HTML names is never read, not even from a local file.
void TestKitLabel::htmlMode_readsNoImageItNames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.png"));
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The file has to exist. Otherwise the null results below would prove nothing, since a missing
    // image cannot be loaded anyway.
    QVERIFY(img.save(path));
    Label l;
    l.setHtmlMode(true);
    l.setText(QStringLiteral("<p>x<img src=\"%1\" width=\"40\" height=\"40\"></p>").arg(path));
    l.resize(300, 100);
    // Measuring lays the document out, and layout is when a QTextDocument would normally ask for
    // its images.
    l.sizeHint();
    QTextDocument *doc = l.textRenderer()->document();
    QVERIFY(doc);
    // resource() does not just look into the cache but also tries to load what is missing, so a
    // null result shows that loading is refused too. Both spellings are tried, the file URL and
    // the bare path as it stands in the markup.
    QVERIFY(doc->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(path)).isNull());
    QVERIFY(doc->resource(QTextDocument::ImageResource, QUrl(path)).isNull());
}

#include "tst_kit_label.moc"
