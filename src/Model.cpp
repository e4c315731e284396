/*
 * Keeps the application state in one object and does the work that plain members cannot: localised
 * lookup, texture lifetime, and creating and removing folders. init() leaves `local` holding a
 * parsed document and the atlas and asset store ready; initFolders() sets the folder members that
 * the clear methods act on. text() answers from a cache built on demand from `local` and `lang`,
 * so setLang() only has to change `lang`. Selection changes and rebuild requests leave as signals,
 * which keeps this class free of calls into the screens.
 */
#include "Model.h"

#include "kit/AssetStore.h"
#include "kit/TextureAtlas.h"
#include "platform/AtomicFile.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "utils/Logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

Model &Model::getInstance()
{
    // Built on the first call and destroyed after main() returns, when the application object is
    // already gone; releaseTextures() exists for that reason.
    static Model instance;
    return instance;
}

Model::Model()
    : sheets(new ListCollection<XmlElement>(this)), leads(new ListCollection<LeadReference>(this)),
      languages(new ListCollection<XmlElement>(this)), users(new ListCollection<XmlElement>(this))
{
}

void Model::init()
{
    deviceId = Runtime::deviceId();
    writeDefaultLocalization();
    initTextures();
}

// Defined here because the header only forward-declares TextureAtlas, and unique_ptr needs the
// complete type to delete it.
Model::~Model() = default;

void Model::initTextures()
{
    initEmbeddedResources();
    if (!m_atlas) {
        m_atlas = std::make_unique<TextureAtlas>(TextureAtlas::fromFiles(
            QString::fromLatin1(ATLAS_IMAGE_PATH), QString::fromLatin1(ATLAS_INDEX_PATH)));
        // An invalid atlas is logged but still kept and published, so `atlas` is not null after
        // this block and a second init() does not load it again.
        if (!m_atlas->isValid())
            Logger::getInstance().log(QStringLiteral("Model: texture atlas unreadable: ") +
                                      m_atlas->errorString());
        atlas = m_atlas.get();
        // Runs while the application object is being destroyed, the last moment at which pixmaps
        // may still be freed. Registered only when an atlas is built, so repeated init() calls do
        // not add it twice.
        qAddPostRoutine(releaseTextures);
    }
    if (!assets)
        assets = new AssetStore(this);
}

void Model::releaseTextures()
{
    Model &m = getInstance();
    // The public pointer is cleared before its owner lets go, so it never dangles. With m_atlas
    // empty, a later initTextures() builds a new atlas.
    m.atlas = nullptr;
    m.m_atlas.reset();
    if (m.assets)
        m.assets->purge();
}

void Model::setDefaultLocalizationSource(const QString &path)
{
    m_defaultLocalizationSource = path;
    // Dropping the cached bytes makes the next writeDefaultLocalization() read the new path;
    // `local` stays as it is until then.
    m_defaultLocalization.clear();
}

void Model::writeDefaultLocalization()
{
    // The bytes are read once and parsed anew on each call, so every reset gets a fresh document.
    // A failed read leaves them empty and is tried again next time.
    if (m_defaultLocalization.isEmpty()) {
        QFile file(m_defaultLocalizationSource);
        if (file.open(QIODevice::ReadOnly))
            m_defaultLocalization = file.readAll();
        else
            Logger::getInstance().log(QStringLiteral("Model: default localization not found: ") +
                                      m_defaultLocalizationSource);
    }
    QString error;
    local = XmlElement::parse(m_defaultLocalization, &error);
    if (local.isNull()) {
        if (!m_defaultLocalization.isEmpty())
            Logger::getInstance().log(QStringLiteral("Model: default localization unreadable: ") + error);
        // An empty root stands in for an unreadable document, so lookups return "" and `local` is
        // not null.
        local = XmlElement::create(QStringLiteral("localization"));
    }
}

QString Model::leadFolderPath()
{
    // Must name the same location and folder as the `leadDirectory` line in initFolders(), since
    // stored references are checked against this path.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("leads"));
}

void Model::initFolders()
{
    // Desktop systems have no exclude-from-backup flag for folders, so marking them is a no-op here.
    auto make = [](QStandardPaths::StandardLocation location, const QString &name) {
        const QString path = QDir(QStandardPaths::writableLocation(location)).filePath(name);
        // mkpath also succeeds when the folder exists. On failure the path is still returned, so
        // the member is set either way.
        if (!QDir().mkpath(path))
            Logger::getInstance().log(QStringLiteral("Model: initFolders: cannot create ") + path);
        return path;
    };
    contentDirectory = make(QStandardPaths::DocumentsLocation, QStringLiteral("Boothwise"));
    imageDirectory = make(QStandardPaths::AppDataLocation, QStringLiteral("images"));
    leadDirectory = make(QStandardPaths::AppDataLocation, QStringLiteral("leads"));
    // Lead files are written through temporary files; a crash may have left one.
    AtomicFile::removeLeftovers(leadDirectory);
}

QFuture<void> Model::clearDirectory(const QString &path)
{
    // The empty check matters: QDir("") means the current directory, which would otherwise be
    // removed.
    if (path.isEmpty() || !QDir(path).exists())
        return QtFuture::makeReadyFuture();
    // Renamed first, so that a file written into the folder's place right after the reset is not deleted
    // by the asynchronous removal.
    const QString base =
        path + QStringLiteral(".deleting-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QString doomed = base;
    // Two clears within one millisecond would collide: if "leads.deleting-1000" exists,
    // "leads.deleting-1000-2" is tried, then "-3".
    for (int n = 2; QFileInfo::exists(doomed); ++n)
        doomed = base + u'-' + QString::number(n);
    // If the rename fails, the folder is deleted where it stands.
    if (!QDir().rename(path, doomed))
        doomed = path;
    return QtConcurrent::run([doomed] { QDir(doomed).removeRecursively(); });
}

QFuture<void> Model::clearContentDirectory()
{
    return clearDirectory(contentDirectory);
}
QFuture<void> Model::clearImageDirectory()
{
    return clearDirectory(imageDirectory);
}
QFuture<void> Model::clearLeadDirectory()
{
    return clearDirectory(leadDirectory);
}

void Model::setLeadSelected(int index)
{
    // Stored before the signal, so slots read the new index. The index is not range-checked; -1
    // means no selection.
    m_leadSelected = index;
    emit leadSelectedChange();
}

void Model::setLang(int index, bool screenRefresh)
{
    m_langSelected = index;
    if (index == -1) {
        lang = QStringLiteral("en-GB");
    } else {
        // An index outside the list keeps the previous `lang`; a language without a "lang"
        // attribute falls back to en-GB.
        if (languages->inRange(index))
            lang = Xml::attr(languages->at(index).node(), "lang");
        if (lang.isEmpty())
            lang = QStringLiteral("en-GB");
    }
    if (screenRefresh)
        requestScreenRefresh();
}

void Model::requestScreenRefresh()
{
    emit screenRefreshRequested();
}

QString Model::getFileURL(const QString &hash) const
{
    const auto it = localFiles.constFind(hash);
    // Unknown hashes and records without a URL both give an empty, non-null string.
    if (it == localFiles.constEnd() || it->url.isNull())
        return QStringLiteral("");
    return it->url;
}

QString Model::text(const QString &key) const
{
    // Holding the shared document keeps its address from being reused, so comparing pointers is
    // reliable. Edits made inside the same tree are not noticed; `local` or `lang` must change.
    if (m_textCacheDoc != local.document() || m_textCacheRoot != local.node() || m_textCacheLang != lang) {
        m_textCacheDoc = local.document();
        m_textCacheRoot = local.node();
        m_textCacheLang = lang;
        m_textCache.clear();
        const std::string code = Xml::u8(lang);
        // Every element with a `res` child of the current language, first one per name in document order.
        auto visit = [&](pugi::xml_node n) {
            for (pugi::xml_node res = n.child("res"); res; res = res.next_sibling("res")) {
                if (code == res.attribute("lang").value()) {
                    const QString name = Xml::qs(n.name());
                    // An element lacking the current language does not claim its name, so a later
                    // element of the same name can still supply the text.
                    if (!m_textCache.contains(name))
                        m_textCache.insert(name, Xml::text(res));
                    break;
                }
            }
        };
        // Depth first, document order.
        QList<pugi::xml_node> stack;
        if (local.node())
            stack.append(local.node());
        while (!stack.isEmpty()) {
            const pugi::xml_node n = stack.takeLast();
            visit(n);
            QList<pugi::xml_node> children;
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element)
                    children.append(c);
            // Pushed in reverse because takeLast() pops the end: children a, b, c go on as c, b,
            // a, and a with its whole subtree is visited before b.
            for (auto it = children.crbegin(); it != children.crend(); ++it)
                stack.append(*it);
        }
    }
    const auto it = m_textCache.constFind(key);
    return it == m_textCache.constEnd() ? QStringLiteral("") : *it;
}

QString Model::getServerPW() const
{
    return DeploymentSettings::getInstance().serverLookupPassword();
}

QString Model::deletePassDefault() const
{
    return DeploymentSettings::getInstance().masterDeletePassword();
}

bool Model::hasOpenLead() const
{
    // The index starts at 0, so it alone proves nothing. Its upper bound is not checked here;
    // callers that index `leads` also need inRange().
    return !leads->isEmpty() && m_leadSelected != -1 && !currentLead.isNull();
}
