// Text blocks and their links: which texts render as HTML, what a tap reports, where a link leads.
#include "Model.h"
#include "components/fields/editor/TextBlockField.h"
#include "kit/Label.h"
#include "kit/PagingScrollContainer.h"
#include "linktext/LinkTextRenderer.h"
#include "platform/EmbeddedResources.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// Builds a field whose value has one en-GB entry. The text is set as character data, so an anchor
// in it stays text and does not become a child node. The document is passed on together with the
// node, because a pugi node is just a handle and is invalid once its document is gone.
XmlElement textField(const QString &text)
{
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node f = doc->append_child("field");
    f.append_child("id").text().set("t");
    f.append_child("type").text().set("Text");
    pugi::xml_node l = f.append_child("value").append_child("lang");
    l.append_attribute("lang").set_value("en-GB");
    l.text().set(text.toStdString().c_str());
    return XmlElement(doc, f);
}

// Records the addresses handed to the system.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot, because QDesktopServices::setUrlHandler() calls it by its name.
    void open(const QUrl &url) { opened << url; }
};

// Plays a press, one move and a release. The two points may differ, which is how the tolerance
// test makes a drag.
void touch(QWidget *w, QPoint press, QPoint release)
{
    QTest::mousePress(w, Qt::LeftButton, {}, press);
    // A move has no button of its own but reports the left one as held, as in a real drag.
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack.
    QMouseEvent move(QEvent::MouseMove, QPointF(release), w->mapToGlobal(QPointF(release)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, release);
}
} // namespace

class TstTextBlock : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> root;
    UrlSink sink;

    // Creates the field, lets it initialize, then gives it the height it asks for at this width.
    // The root widget is its parent and deletes it in cleanup(), so tests must not keep the
    // pointer longer.
    TextBlockField *build(const XmlElement &e, int width = 600, PagingScrollContainer *con = nullptr)
    {
        auto *f = new TextBlockField(e, {}, con, root.get());
        f->ensureInitialized();
        f->setGeometry(0, 0, width, f->heightForWidth(width));
        root->show();
        // QVERIFY contains a plain return, which does not compile in a function that returns a
        // pointer, hence the void lambda. On failure the test is marked as failed, but build()
        // still returns the field.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(root.get())); }();
        return f;
    }
    // Gives null when the body has no renderer or one of another class, which linkTest() uses to
    // tell plain texts from linked ones.
    LinkTextRenderer *renderer(TextBlockField *f)
    {
        return qobject_cast<LinkTextRenderer *>(f->body()->textRenderer());
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        Model::getInstance().init();
        // The schemes file and ftp are caught as well, although openLink() must refuse them: if
        // one got through, it would land in the sink and be counted.
        for (const char *scheme : {"http", "https", "mailto", "tel", "file", "ftp"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &sink, "open");
    }
    // Qt Test calls this before each data row too. The sink is shared by all tests, so addresses
    // from the row before have to go.
    void init()
    {
        root = std::make_unique<QWidget>();
        // Wide enough for the widest field built here, 2300 in bodyIsHeldAt2000().
        root->resize(2400, 900);
        sink.opened.clear();
    }
    void cleanup() { root.reset(); }

    void linkTest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("link");
        QTest::newRow("anchor") << "see <a href=\"event:2\">page 3</a>" << true;
        // The line break sits inside the link's text, and such a text counts as having no link.
        QTest::newRow("tags on two lines") << "see <a href=\"x\">page\n3</a>" << false;
        // Tag names are matched in lower case.
        QTest::newRow("upper-case tag") << "<A HREF=\"x\">y</A>" << false;
        QTest::newRow("bold only") << "<b>bold</b>" << false;
    }
    // The style name, the renderer and containsLink() must agree: a text has the link style and a
    // link renderer, or the default style and no such renderer.
    void linkTest()
    {
        QFETCH(QString, text);
        QFETCH(bool, link);
        QCOMPARE(TextBlockField::containsLink(text), link);
        TextBlockField *f = build(textField(text));
        QCOMPARE(f->body()->hasStyleName(QStringLiteral("lead-text-field")), link);
        QCOMPARE(f->body()->hasStyleName(QStringLiteral("lead-text-field-default")), !link);
        QCOMPARE(renderer(f) != nullptr, link);
        // Without a link the markup is shown as written.
        if (!link)
            QCOMPARE(f->body()->plainText(), text);
    }

    void length_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("shown");
        // The limit lies between the two rows: 4999 characters are shown, 5000 are already
        // replaced by the notice.
        QTest::newRow("4999") << 4999 << true;
        QTest::newRow("5000") << 5000 << false;
    }
    void length()
    {
        QFETCH(int, length);
        QFETCH(bool, shown);
        const QString text(length, QLatin1Char('x'));
        TextBlockField *f = build(textField(text));
        QCOMPARE(f->body()->text(), shown ? text : QStringLiteral("to many characters"));
    }

    void alternativeText_andNoTextInTheLanguage()
    {
        // Not made with build(), because alternativeText is set between construction and
        // ensureInitialized(). It then wins over the text in the element.
        auto *f = new TextBlockField(textField(QStringLiteral("template")), {}, nullptr, root.get());
        f->alternativeText = QStringLiteral("unknown field type (foo)");
        f->ensureInitialized();
        QCOMPARE(f->body()->text(), QStringLiteral("unknown field type (foo)"));
        // textField() writes an en-GB entry alone, so in French the field has nothing to show and
        // takes no height.
        Model::getInstance().lang = QStringLiteral("fr-FR");
        TextBlockField *g = build(textField(QStringLiteral("template")));
        QCOMPARE(g->heightForWidth(600), 0);
        // The model is shared, and later tests with en-GB texts would find them missing in French.
        Model::getInstance().lang = QStringLiteral("en-GB");
    }

    // Targets are kept as written; "&" and "##" in the text survive.
    void sections_keepTargetsAndText()
    {
        TextBlockField *f = build(textField(
            QStringLiteral("Tom & Jerry ## <a href=\"Content:AB12\" title=\"T\" target=\"\">doc</a>")));
        LinkTextRenderer *r = renderer(f);
        QVERIFY(r);
        const QList<HtmlSection> s = r->htmlSections();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s[0].attributes.value(QStringLiteral("href")), QStringLiteral("Content:AB12"));
        QCOMPARE(s[0].attributes.value(QStringLiteral("title")), QStringLiteral("T"));
        // The empty target attribute is not passed on, unlike href and title, which have values.
        QVERIFY(!s[0].attributes.contains(QStringLiteral("target")));
        QVERIFY(f->body()->plainText().startsWith(QStringLiteral("Tom & Jerry ## doc")));
        QVERIFY(s[0].clickable);
        // One rectangle, as the short text fits on one line at a width of 600.
        QCOMPARE(s[0].charRects.size(), 1);
    }

    void tap_reportsTheLinkUnderIt()
    {
        TextBlockField *f = build(
            textField(QStringLiteral("<a href=\"event:1\">first</a> and <a href=\"event:2\">second</a>")));
        LinkTextRenderer *r = renderer(f);
        QSignalSpy spy(r, &LinkTextRenderer::triggered);
        const QList<HtmlSection> s = r->htmlSections();
        QCOMPARE(s.size(), 2);
        // The rectangles are in the renderer's own coordinates, so their centre can be used as a
        // mouse position on it.
        const QPoint second = s[1].charRects.first().center().toPoint();
        touch(r, second, second);
        QCOMPARE(spy.count(), 1);
        // takeFirst() also removes the record from the spy, so the count is back at 0 for the tap
        // between the links.
        const auto hit = spy.takeFirst().first().value<QList<HtmlSection>>();
        QCOMPARE(hit.size(), 1);
        QCOMPARE(hit[0].attributes.value(QStringLiteral("href")), QStringLiteral("event:2"));
        // Between the links nothing is hit.
        const QPointF gap((s[0].charRects.first().right() + s[1].charRects.first().left()) / 2,
                          s[0].charRects.first().center().y());
        touch(r, gap.toPoint(), gap.toPoint());
        QCOMPARE(spy.count(), 0);
    }

    void tap_verticalTolerance_data()
    {
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("tap");
        QTest::newRow("10 down") << 10 << true;
        // A negative dy puts the press below the end point, so the finger moves up.
        QTest::newRow("10 up") << -10 << true;
        QTest::newRow("11 down is a drag") << 11 << false;
    }
    void tap_verticalTolerance()
    {
        QFETCH(int, dy);
        QFETCH(bool, tap);
        TextBlockField *f =
            build(textField(QStringLiteral("<a href=\"event:1\">a long link text to tap on</a>")));
        LinkTextRenderer *r = renderer(f);
        QSignalSpy spy(r, &LinkTextRenderer::triggered);
        const QRectF rect = r->htmlSections().first().charRects.first();
        // Sideways movement does not count; the end point must lie on the link.
        const QPoint end(int(rect.center().x()), int(rect.center().y()));
        // The press lies dy above the end and a third of the link's width to its left. With dy =
        // 10 the pointer moves down by 10 and still counts as a tap; with 11 it does not, though
        // it ends on the same spot.
        touch(r, end + QPoint(-int(rect.width() / 3), -dy), end);
        QCOMPARE(spy.count(), tap ? 1 : 0);
    }

    // A wrapped link has a rectangle per line and is reported once per tap; a new width measures again.
    void wrappedLink_andWidthChange()
    {
        const QString words =
            QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
        TextBlockField *f =
            build(textField(QStringLiteral("<a href=\"event:4\">") + words + QStringLiteral("</a>")), 200);
        LinkTextRenderer *r = renderer(f);
        const QList<QRectF> narrow = r->htmlSections().first().charRects;
        // The number of lines depends on the font, so at least two is all that can be asked.
        QVERIFY(narrow.size() >= 2);
        QSignalSpy spy(r, &LinkTextRenderer::triggered);
        const QPoint onSecond = narrow[1].center().toPoint();
        touch(r, onSecond, onSecond);
        // One report, although the link consists of several rectangles.
        QCOMPARE(spy.count(), 1);
        f->setGeometry(0, 0, 2000, f->heightForWidth(2000));
        // Measuring again may wait for the event loop, so the check is repeated until it holds or
        // times out.
        QTRY_COMPARE(r->htmlSections().first().charRects.size(), 1);
    }

    // 3000 characters stay below the length limit, so the real text is shown. The field is 2300
    // wide, and its body must stop at 2000.
    void bodyIsHeldAt2000()
    {
        TextBlockField *f = build(textField(QString(3000, QLatin1Char('w'))), 2300);
        QCOMPARE(f->body()->width(), 2000);
    }

    // A page of -1 means that the page is not checked; an empty content or opened means that
    // nothing may be requested or handed to the system.
    void openLink_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("opened");
        QTest::newRow("page") << "event:2" << 2 << ""
                              << "";
        // A target that cannot be read as a number leads to page 0.
        QTest::newRow("page that is no number") << "event:x" << 0 << ""
                                                << "";
        // What follows the colon is requested as it is written.
        QTest::newRow("content") << "content:ab12" << -1 << "ab12"
                                 << "";
        QTest::newRow("web") << "https://example.org/a?b=1" << -1 << ""
                             << "https://example.org/a?b=1";
        QTest::newRow("mail") << "mailto:a@example.org" << -1 << ""
                              << "mailto:a@example.org";
        QTest::newRow("file is refused") << "file:///etc/passwd" << -1 << ""
                                         << "";
        QTest::newRow("ftp is refused") << "ftp://example.org/" << -1 << ""
                                        << "";
    }
    void openLink()
    {
        QFETCH(QString, href);
        QFETCH(int, page);
        QFETCH(QString, content);
        QFETCH(QString, opened);
        auto *con = new PagingScrollContainer(root.get());
        con->setGeometry(0, 0, 400, 300);
        // Pages 0 to 3 exist, so page 2 is a valid target that is neither the first nor the last.
        for (int i = 0; i < 4; ++i)
            con->addPage(new QWidget);
        TextBlockField *f = build(textField(QStringLiteral("x")), 300, con);
        QSignalSpy contentSpy(f, &TextBlockField::contentRequested);
        f->openLink(href);
        // Retried, because the container may take a moment to reach the page.
        if (page >= 0)
            QTRY_COMPARE(con->pageIndex(), page);
        QCOMPARE(contentSpy.count(), content.isEmpty() ? 0 : 1);
        if (!content.isEmpty())
            QCOMPARE(contentSpy.first().first().toString(), content);
        // Checked for all rows, so page and content links must not reach the system either.
        QCOMPARE(sink.opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(sink.opened.first().toString(), opened);
    }
};

QTEST_MAIN(TstTextBlock)
#include "tst_textblock.moc"
