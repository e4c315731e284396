// The content library's two figures, each against its floor in the same run:
// - pdf_open_100pages: a 100-page PDF shown through the content display until page 1 stands rendered in the
//   viewer, against QPdfDocument loading the file and rendering page 1 at the same size alone;
// - content_level_500: a content level of 500 tiles built, laid out and painted, against a level of 10.
#include "BenchUtil.h"

#include "Model.h"
#include "Theme.h"
#include "components/ContentList.h"
#include "controller/ContentDisplayController.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "platform/BoothwiseApplication.h"
#include "platform/EmbeddedResources.h"
#include "platform/PdfViewer.h"
#include "platform/Runtime.h"
#include "screens/ContentFolderView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {
// Odd, for a true median; enough to ride out a busy machine.
constexpr int RUNS = 11;

// Clears what a finished run leaves behind. Objects released with deleteLater() outside a running
// event loop are not destroyed by a plain processEvents(), so the DeferredDelete events are sent
// by type. Both timed helpers call this after taking their time, so the cleanup is not measured.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Makes a file findable by `digest` in the model's localFiles, so the app's own lookup can be used
// without a download. The file need not exist yet: main registers each path first and writes to it
// afterwards. A digest used twice keeps the later record.
QString cache(const QString &digest, const QString &path)
{
    LocalFileRecord r;
    r.url = QUrl::fromLocalFile(path).toString();
    r.path = r.url;
    r.nativePath = QDir::toNativeSeparators(path);
    Model::getInstance().localFiles.insert(digest, r);
    return path;
}

// A document of `pages` pages, each with a heading, a block of text and a drawing.
void writePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The coordinates below are pixels at this resolution: the 160-pixel heading band is about 27
    // mm high.
    writer.setResolution(150);
    // Declared after the writer, so it is destroyed first and ends the painting while the writer
    // still exists.
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        // Painting starts on a page that is already there; a newPage() for i = 0 would put a blank
        // page in front.
        if (i > 0)
            writer.newPage();
        p.fillRect(QRect(0, 0, writer.width(), 160), QColor(0x03, 0x42, 0x66));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(60);
        p.setFont(f);
        p.drawText(QRect(60, 0, writer.width() - 120, 160), Qt::AlignVCenter,
                   QStringLiteral("Page %1").arg(i + 1));
        p.setPen(Qt::black);
        f.setPixelSize(28);
        p.setFont(f);
        QString text;
        for (int l = 0; l < 30; ++l)
            text += QStringLiteral("Line %1 of the product range on page %2, with a few words to fill it.\n")
                        .arg(l)
                        .arg(i + 1);
        // The text box ends 380 pixels above the bottom edge and the circle starts at 320, so the
        // two don't overlap.
        p.drawText(QRect(60, 220, writer.width() - 120, writer.height() - 600),
                   Qt::AlignLeft | Qt::TextWordWrap, text);
        p.setBrush(QColor(0xBF, 0x18, 0x1F));
        p.drawEllipse(QPoint(writer.width() / 2, writer.height() - 200), 120, 120);
    }
}

// Returns the milliseconds from the request until page 1 is rendered, and hands back that page's
// size for the floor to use. Without a viewer there is no wait and `renderedSize` keeps its old
// value; after a timeout the long time is still returned, with a warning.
double openInViewer(const QString &digest, QSize *renderedSize)
{
    ContentDisplayController &display = ContentDisplayController::getInstance();
    QElapsedTimer t;
    t.start();
    display.showContent(digest, QStringLiteral("Bench"));
    PdfViewer *viewer = display.pdfViewer();
    // Until page 1 is drawn in the view.
    // The event loop idles between events, as the app's does, so the viewer's render thread has the CPU.
    // A page that never arrives ends the wait after 10 s (the timer wakes the loop).
    QTimer deadline;
    // Single-shot, so isActive() turns false once it fires and the loop below can end.
    deadline.setSingleShot(true);
    deadline.start(10000);
    while (viewer && !viewer->firstPageRendered() && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (viewer && !viewer->firstPageRendered())
        qWarning("bench_content: page 1 was not shown within 10 s");
    const double ms = Bench::elapsedMs(t);
    if (viewer) {
        // Page 1 at the view's fit-to-width zoom, as the view renders it.
        const QSizeF points = viewer->document()->pagePointSize(0);
        // The height follows from the page's proportions: 595 x 842 points at a width of 1000
        // gives 1415, the fraction cut off. This is read before done(), while the viewer still
        // shows the document.
        const int width = viewer->view()->viewport()->width() - viewer->view()->documentMargins().left() -
                          viewer->view()->documentMargins().right();
        *renderedSize = QSize(width, int(points.height() * width / points.width()));
        viewer->done();
    }
    settle();
    return ms;
}

// The floor: a new document for each call, so no run profits from pages an earlier one loaded.
// `size` has to come from an earlier openInViewer(), otherwise the two would render different
// amounts of pixels.
double loadAndRenderAlone(const QString &path, QSize size)
{
    QElapsedTimer t;
    t.start();
    QPdfDocument doc;
    doc.load(path);
    const QImage page = doc.render(0, size);
    const double ms = Bench::elapsedMs(t);
    if (page.isNull())
        qWarning("bench_content: page 1 did not render");
    return ms;
}

// A level of `count` documents, each with the thumbnail `thumbDigest`.
XmlElement level(int count, const QString &thumbDigest)
{
    // In the pattern below, arg(i) replaces each %1 at once and the digest then takes %2: entry 7
    // becomes "Document 7" with the file digest "doc7". main registers the thumbnail's digest but
    // no "doc" digest.
    QString xml = QStringLiteral("<contents><itemWidth>480</itemWidth><itemHeight>400</itemHeight>");
    for (int i = 0; i < count; ++i)
        xml +=
            QStringLiteral("<content><type>document</type><name><res lang=\"en-GB\">Document %1</res></name>"
                           "<description><res lang=\"en-GB\">Description of document %1</res></description>"
                           "<thumbs><file lang=\"en-GB\" md5hash=\"%2\"/></thumbs>"
                           "<files><file lang=\"en-GB\" md5hash=\"doc%1\"/></files>"
                           "<deny_sending>false</deny_sending></content>")
                .arg(i)
                .arg(thumbDigest);
    return XmlElement::parse(xml + QStringLiteral("</contents>"));
}

// Times one level from building its navigator to the finished paint. The tree is parsed beforehand
// and so not counted. It needs at least one entry, because the wait ends only when the list has
// item renderers.
double showLevel(const XmlElement &tree, QWidget *stage)
{
    QElapsedTimer t;
    t.start();
    auto *nav = new ScreenNavigator(stage);
    // No transition, so an animation's length does not enter the figure.
    nav->setTransitionDuration(0);
    nav->setGeometry(stage->rect());
    nav->addScreen<ContentFolderView>(
        ContentFolderView::FOLDER_VIEW_ID,
        {{QStringLiteral("data"), QVariant::fromValue(tree)}, {QStringLiteral("level"), 0}});
    // Qualified because ScreenNavigator's own show(), which takes a screen id, hides the one
    // inherited from QWidget.
    nav->QWidget::show();
    nav->show(ContentFolderView::FOLDER_VIEW_ID);
    auto *view = qobject_cast<ContentFolderView *>(nav->activeScreen());
    while (!view || !view->list() || view->list()->itemRenderers().isEmpty())
        QCoreApplication::processEvents();
    // repaint() paints before it returns, whereas update() would only schedule the painting and
    // leave it out of the time.
    stage->repaint();
    const double ms = Bench::elapsedMs(t);
    delete nav;
    settle();
    return ms;
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    Bench::useOffscreenUnlessSet();
    BoothwiseApplication app(argc, argv);
    initEmbeddedResources();
    Model &m = Model::getInstance();
    m.init();
    m.initFolders();
    m.lang = QStringLiteral("en-GB");
    Runtime::getInstance().setStageSize(QSize(2048, 1536));
    Runtime::getInstance().setScreenDpi(264);
    // The model gets a plain pointer while this function keeps ownership. Declared before the
    // stage, the theme outlives the widgets on it.
    auto theme = std::make_unique<Theme>(true);
    m.theme = theme.get();
    QWidget stage;
    stage.resize(2048, 1536);
    stage.show();
    PopUpManager::setRoot(&stage);
    QDir().mkpath(m.contentDirectory);

    const QString pdf =
        cache(QStringLiteral("bench100"), QDir(m.contentDirectory).filePath(QStringLiteral("bench-100.pdf")));
    writePdf(pdf, 100);
    QImage thumb(480, 300, QImage::Format_RGB32);
    thumb.fill(QColor(0x9A, 0xB8, 0xD0));
    const QString thumbPath =
        cache(QStringLiteral("thumb"), QDir(m.contentDirectory).filePath(QStringLiteral("thumb.png")));
    thumb.save(thumbPath);

    QSize size;
    // Besides warming up, this call fills `size`, which the floor call on the next line needs.
    openInViewer(QStringLiteral("bench100"), &size); // warm-up
    loadAndRenderAlone(pdf, size);
    QList<double> viewerRuns, floorRuns;
    // Viewer and floor take turns, so a slow phase of the machine affects both medians rather than
    // one.
    for (int i = 0; i < RUNS; ++i) {
        viewerRuns << openInViewer(QStringLiteral("bench100"), &size);
        floorRuns << loadAndRenderAlone(pdf, size);
    }
    const double viewerMs = Bench::median(viewerRuns);
    const double floorMs = Bench::median(floorRuns);

    const XmlElement ten = level(10, QStringLiteral("thumb"));
    const XmlElement fiveHundred = level(500, QStringLiteral("thumb"));
    showLevel(ten, &stage); // warm-up
    QList<double> tenRuns, bigRuns;
    for (int i = 0; i < RUNS; ++i) {
        tenRuns << showLevel(ten, &stage);
        bigRuns << showLevel(fiveHundred, &stage);
    }
    const double tenMs = Bench::median(tenRuns);
    const double bigMs = Bench::median(bigRuns);

    QTextStream out(stdout);
    out << "100-page PDF: viewer " << viewerMs << " ms, QPdfDocument alone " << floorMs << " ms (page 1 at "
        << size.width() << "x" << size.height() << ")\n";
    out << "content level: 10 tiles " << tenMs << " ms, 500 tiles " << bigMs << " ms\n";
    out << "RESULT pdf_open_100pages " << viewerMs << " ms ratio " << viewerMs / floorMs << " goal <= 1.5\n";
    // The larger level has 50 times the tiles but may take 3 times as long: 40 ms for 10 tiles
    // allows 120 ms for 500. The goals are only printed; a missed one does not change the exit
    // code.
    out << "RESULT content_level_500 " << bigMs << " ms ratio " << bigMs / tenMs << " goal <= 3\n";
    // The stage is a local of main, so the manager's pointer to it is cleared before it is
    // destroyed.
    PopUpManager::setRoot(nullptr);
    return 0;
}
