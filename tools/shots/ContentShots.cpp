/*
 * Drives the real content browser and document viewer through a fixed click path and saves a
 * picture at each stop. The sample catalogue goes into the shared Model before any widget exists;
 * then the browser is built on a plain stage widget that also hosts the pop-ups. Each picture is
 * taken only after the event queue has had time to settle. At the end the widgets go first, then
 * the pop-up root, and the Model gets its former values back.
 */
#include "ContentShots.h"

#include "Model.h"
#include "components/ContentList.h"
#include "components/renderer/ContentRenderer.h"
#include "controller/ContentDisplayController.h"
#include "kit/Button.h"
#include "kit/KitRender.h"
#include "kit/Label.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "platform/PdfViewer.h"
#include "screens/Content.h"
#include "screens/ContentFolderView.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QUrl>

namespace {
// Outside exec(), processEvents() leaves deferred deletions queued, so they are sent explicitly.
// Several rounds are run because handling one event can post others; the waits add at least 150 ms
// by default for timers.
void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
}

// The sample catalogue as a content update leaves it: every listed file copied into the content folder
// under its digest, the tree with the digests filled in.
bool cacheSample(Model &m)
{
    const QString sample = QStringLiteral(BOOTHWISE_SAMPLE_DIR);
    QFile catalogue(sample + QStringLiteral("/contents.xml"));
    if (!catalogue.open(QIODevice::ReadOnly))
        return false;
    const XmlElement reply = XmlElement::parse(catalogue.readAll());
    if (reply.isNull())
        return false;
    QDir().mkpath(m.contentDirectory);
    for (pugi::xml_node file : Xml::descendants(reply.node(), "file")) {
        const QString name = Xml::text(file);
        QFile source(sample + QStringLiteral("/content/") + name);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = source.readAll();
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        // Drops a digest the catalogue may bring so that the element does not carry two; without
        // one this does nothing. `file` is a handle into `reply`, so the copy made after the loop
        // includes the new value.
        file.remove_attribute("md5hash");
        file.append_attribute("md5hash").set_value(digest.toUtf8().constData());
        const QString path = QDir(m.contentDirectory).filePath(name);
        QFile target(path);
        if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size())
            return false;
        LocalFileRecord r;
        r.url = QUrl::fromLocalFile(path).toString();
        r.path = r.url;
        r.nativePath = QDir::toNativeSeparators(path);
        // Files with identical bytes share a digest, so the later one replaces the earlier record.
        m.localFiles.insert(digest, r);
    }
    m.content = XmlElement::deepCopy(reply.node().child("contents"));
    return bool(m.content);
}

ContentFolderView *activeView(Content *c)
{
    return qobject_cast<ContentFolderView *>(c->contentNavigator()->activeScreen());
}

// Clicks the first item whose headline matches exactly; without a match nothing happens. Returning
// right after settle() avoids walking on through renderers that the click may have replaced.
void tap(ContentFolderView *view, const QString &headline)
{
    for (ListItemRenderer *r : view->list()->itemRenderers())
        if (static_cast<ContentRenderer *>(r)->headline()->text() == headline) {
            QTest::mouseClick(view->list(), Qt::LeftButton, {}, r->geometry().center());
            settle();
            return;
        }
}
} // namespace

QStringList shootContent(const QString &outDir, const QString &device, QSize stageSize)
{
    QStringList written;
    Model &m = Model::getInstance();
    const XmlElement savedContent = m.content;
    const QMap<QString, LocalFileRecord> savedFiles = m.localFiles;
    const bool savedSend = m.sendContentEnabled;
    if (!cacheSample(m))
        return {QString()};
    m.sendContentEnabled = true;

    QWidget stage;
    stage.resize(stageSize);
    stage.show();
    PopUpManager::setRoot(&stage);
    auto save = [&](const QString &name) {
        settle();
        const QString path =
            QDir(outDir).filePath(device + QStringLiteral("-content-") + name + QStringLiteral(".png"));
        // A failed picture adds a null string, so the result keeps one entry per shot.
        written << (Kit::renderToImage(&stage, 1.0, Qt::white).save(path) ? path : QString());
    };

    auto *content = new Content(&stage);
    content->setScreenProperties(
        {{QStringLiteral("data"),
          QVariant::fromValue(XmlElement::parse(
              QByteArray("<page><type>more</type><name><res lang=\"de-DE\">Medien</res><res "
                         "lang=\"en-GB\">Media</res></name><textAlign>left</textAlign></page>")))}});
    // Keeps a change of level from being caught halfway in a picture.
    content->setTransitionDuration(0);
    content->setGeometry(stage.rect());
    content->show();
    content->ensureInitialized();
    save(QStringLiteral("top"));

    ContentFolderView *top = activeView(content);
    if (top && top->selectButton()) {
        top->switchSelectionMode();
        tap(top, QStringLiteral("Brochures"));
        tap(top, QStringLiteral("Product tour"));
        save(QStringLiteral("selection"));
        // Left again because the next tap on Brochures has to open the folder, not choose it.
        top->switchSelectionMode();
    }
    if (top)
        tap(top, QStringLiteral("Brochures"));
    save(QStringLiteral("folder"));

    ContentDisplayController &display = ContentDisplayController::getInstance();
    for (pugi::xml_node item : Xml::descendants(m.content.node(), "content"))
        if (Xml::resText(item.child("name"), m.lang) == QLatin1String("Brochure 2026")) {
            for (pugi::xml_node file : item.child("files").children("file"))
                if (Xml::attr(file, "lang") == m.lang)
                    display.showContent(Xml::attr(file, "md5hash"), QStringLiteral("Brochure 2026"));
        }
    QElapsedTimer clock;
    clock.start();
    // qWait() runs the event loop, which lets rendering go on. The wait gives up after about 10
    // seconds, and the shot is taken even if no page has appeared.
    while (display.pdfViewer() && !display.pdfViewer()->firstPageRendered() && clock.elapsed() < 10000)
        QTest::qWait(20);
    save(QStringLiteral("pdf"));
    if (PdfViewer *viewer = display.pdfViewer())
        viewer->done();
    settle();

    delete content;
    for (QWidget *p : PopUpManager::popUps())
        PopUpManager::removePopUp(p, true);
    // `stage` is a local, so the manager must let go of it before it is destroyed on return.
    PopUpManager::setRoot(nullptr);
    settle();
    m.content = savedContent;
    m.localFiles = savedFiles;
    m.sendContentEnabled = savedSend;
    return written;
}
