/*
 * Runs one content update through ContentController against a demo server and keeps a deep copy of
 * the resulting tree in a file-wide variable. cache() has to succeed first: tree() and digestOf()
 * read that variable, while cachedPath() asks Model for the file's URL.
 */
#include "SampleContent.h"

#include "DemoServer.h"
#include "Model.h"
#include "controller/ContentController.h"
#include "utils/Digest.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUrl>
#include <QtDebug>

namespace {
XmlElement g_tree;
}

bool SampleContent::cache(DemoServer &server)
{
    Model &m = Model::getInstance();
    m.serverURL = server.baseUrl();
    m.user = DemoServer::sampleUser();
    m.password = Digest::sha256HexUtf8(DemoServer::samplePassword());
    ContentController &cc = ContentController::getInstance();
    cc.loadAssetsPause = 0;
    cc.getContent();
    QElapsedTimer clock;
    clock.start();
    // qWait() keeps the event loop running, so the update can move on; after 60 s the loop gives
    // up and the check below sees it as still updating.
    while (cc.isUpdating() && clock.elapsed() < 60000)
        QTest::qWait(10);
    if (cc.isUpdating() || cc.hadErrors || !m.content || m.localFiles.isEmpty()) {
        qWarning("SampleContent: the content update did not cache the sample");
        return false;
    }
    g_tree = XmlElement::deepCopy(m.content.node());
    return true;
}

XmlElement SampleContent::tree()
{
    return XmlElement::deepCopy(g_tree.node());
}

QString SampleContent::digestOf(const QString &name, const char *container, const QString &lang)
{
    for (pugi::xml_node item : Xml::descendants(g_tree.node(), "content")) {
        if (Xml::resText(item.child("name"), QStringLiteral("en-GB")) != name)
            continue;
        // An item without a file in this language does not end the search; a later item of the
        // same name may have one.
        for (pugi::xml_node file : item.child(container).children("file"))
            if (Xml::attr(file, "lang") == lang)
                return Xml::attr(file, "md5hash");
    }
    return QString();
}

QString SampleContent::cachedPath(const QString &digest)
{
    const QString url = Model::getInstance().getFileURL(digest);
    return url.isEmpty() ? QString() : QUrl(url).toLocalFile();
}
