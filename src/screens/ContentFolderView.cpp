/*
 * Shows one level of the content tree as tiles under a header and lets the user open items or mail
 * a selection. Properties must be set before initialize(), which builds the header, the buttons
 * and the list from them. A tapped folder becomes another ContentFolderView on the same navigator,
 * one level deeper, while a tapped file goes to ContentDisplayController. In selection mode taps
 * no longer open anything, and send() collects the marked items from the XML tree, maps their
 * hashes to cached files and passes the paths to the MailComposer.
 */
#include "screens/ContentFolderView.h"

#include "Model.h"
#include "Theme.h"
#include "components/ContentList.h"
#include "components/renderer/ContentRenderer.h"
#include "controller/ContentDisplayController.h"
#include "kit/Button.h"
#include "kit/Header.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextureAtlas.h"
#include "platform/MailComposer.h"
#include "utils/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cmath>

namespace {
// Tile sizes beyond this many design units are no sizes a stage can show; they count as absent.
constexpr double MAX_ITEM_EXTENT = 8192;

// Falls back to 1 for a scale that is zero or negative, which would otherwise collapse the gap and
// the tiles.
double scale()
{
    const double s = Model::getInstance().SCALE;
    return s > 0 ? s : 1.0;
}

bool isFolder(pugi::xml_node item)
{
    return Xml::childText(item, "type") == QLatin1String("folder");
}

// The native path of a cached copy that may be attached, or "" (logged) when there is none.
QString attachablePath(const QString &hash, const QMap<QString, LocalFileRecord> &records,
                       const QString &contentDirectory)
{
    Logger &log = Logger::getInstance();
    // The hash leads to a record, and the record's URL to a local file. Each step can fail by
    // itself: an unknown hash, an empty URL, a URL that is not local, or a file since deleted.
    // Each case is logged and yields an empty path, which the caller skips.
    const auto it = records.constFind(hash);
    if (hash.isEmpty() || it == records.constEnd() || it->url.isEmpty()) {
        log.log(QStringLiteral("ContentFolderView: no cached file for ") + hash +
                QStringLiteral(", not attached"));
        return QString();
    }
    const QString local = QUrl(it->url).toLocalFile();
    const QFileInfo file(local);
    if (local.isEmpty() || !QDir::isAbsolutePath(local) || !file.isFile()) {
        log.log(QStringLiteral("ContentFolderView: cached file missing, not attached: ") + it->url);
        return QString();
    }
    // Both paths are made canonical, so links and ".." are resolved before they are compared. The
    // added slash matters: without it "/data/content2/a.pdf" would pass as lying in
    // "/data/content". A content folder that does not exist has an empty canonical path and
    // rejects everything.
    const QString folder = QFileInfo(contentDirectory).canonicalFilePath();
    const QString canonical = file.canonicalFilePath();
    if (folder.isEmpty() || !canonical.startsWith(folder + u'/')) {
        log.log(QStringLiteral("ContentFolderView: file outside the content folder, not attached: ") + local);
        return QString();
    }
    return QDir::toNativeSeparators(canonical);
}

// Appends the cached path of each file entry whose language matches exactly; one item can
// therefore add several attachments, or none.
void addFilesOf(pugi::xml_node item, const std::string &lang, const QMap<QString, LocalFileRecord> &records,
                const QString &contentDirectory, QStringList &out)
{
    for (pugi::xml_node files : Xml::descendants(item, "files"))
        for (pugi::xml_node file : files.children("file"))
            if (lang == file.attribute("lang").value()) {
                const QString path = attachablePath(Xml::attr(file, "md5hash"), records, contentDirectory);
                if (!path.isEmpty())
                    out << path;
            }
}
} // namespace

ContentFolderView::ContentFolderView(QWidget *parent) : Screen(parent) {}

ContentFolderView::~ContentFolderView()
{
    // The header gives back what it does not show; those buttons have no parent to delete them.
    for (Button *b : {m_send.data(), m_select.data(), m_cancel.data(), m_back.data()})
        if (b && !b->parent())
            delete b;
}

// A key that is absent resets its field to empty or 0, so nothing survives from a folder shown
// earlier on a reused screen.
void ContentFolderView::setScreenProperties(const QVariantMap &properties)
{
    m_data = properties.value(QStringLiteral("data")).value<XmlElement>();
    m_title = properties.value(QStringLiteral("title")).toString();
    m_level = properties.value(QStringLiteral("level")).toInt();
    m_lastScreenID = properties.value(QStringLiteral("lastScreenID")).toString();
    m_textAlign = properties.value(QStringLiteral("textAlign")).toString();
}

// Converts a size from the XML to pixels. At scale 1.5 the text "200" gives 300, while "abc", "0",
// "-5" or "9000" gives the fallback times 1.5. The upper bound also keeps the conversion to int
// from overflowing on huge numbers.
int ContentFolderView::tileExtent(const QString &text, int fallback, double scale)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v <= 0 || v > MAX_ITEM_EXTENT)
        return int(fallback * scale);
    return int(v * scale);
}

// An explicit title wins; openFolder() passes none, so deeper levels show their folder's own name.
QString ContentFolderView::baseTitle() const
{
    if (!m_title.isEmpty())
        return m_title;
    return Xml::resText(m_data.node().child("name"), Model::getInstance().lang);
}

// The button starts hidden as a child of this view and appears when the header takes it. Without
// an atlas the icon is left out and the button is still usable.
Button *ContentFolderView::headerButton(const QString &label, const QString &icon, const QString &style,
                                        const QString &accessibleName)
{
    const Model &m = Model::getInstance();
    auto *b = new Button(label, this);
    b->setStyleName(style);
    if (!icon.isEmpty() && m.atlas) {
        b->setIcon(m.atlas->getTexture(icon), m.theme ? m.theme->COLOR_HEADER_TEXT : 0x034266);
        // Whole pixels, so the icon stays sharp.
        const qreal size = std::floor(qreal(m.ICON_SIZE_HEADER));
        b->setIconSize(QSizeF(size, size));
    }
    b->setAccessibleName(accessibleName);
    b->hide();
    return b;
}

void ContentFolderView::initialize()
{
    // No catalogue ever loaded: neither header nor tiles.
    if (!m_data)
        return;
    const Model &m = Model::getInstance();
    const double s = scale();

    m_header = new Header(this);
    m_header->setAccessibleName(baseTitle());
    m_header->setTitle(baseTitle());

    // A missing deny_sending counts as permission for the folder as a whole. The buttons below
    // exist only when sending is offered, which is why switchSelectionMode() checks this flag
    // before using them.
    m_sendingOffered =
        m.sendContentEnabled && Xml::childText(m_data.node(), "deny_sending") != QLatin1String("true");
    if (m_sendingOffered) {
        // The send button has no label, so its accessible name needs a fallback when the text is
        // not translated.
        QString sendName = m.text(QStringLiteral("send"));
        if (sendName.isEmpty())
            sendName = QStringLiteral("Send");
        m_send = headerButton(QString(), QStringLiteral("icon_upload_64"), Theme::BUTTON_HEADER, sendName);
        m_select = headerButton(m.text(QStringLiteral("select")), QString(), Theme::BUTTON_HEADER,
                                m.text(QStringLiteral("select")));
        m_cancel = headerButton(m.text(QStringLiteral("cancel")), QString(), Theme::BUTTON_HEADER,
                                m.text(QStringLiteral("cancel")));
        connect(m_send, &Button::triggered, this, &ContentFolderView::send);
        connect(m_select, &Button::triggered, this, &ContentFolderView::switchSelectionMode);
        connect(m_cancel, &Button::triggered, this, &ContentFolderView::switchSelectionMode);
        m_header->setRightItems({m_select});
    }

    m_items = new ListCollection<XmlElement>(this);
    QList<XmlElement> children;
    for (pugi::xml_node c : m_data.node().children("content"))
        children << m_data.sub(c);
    m_items->setItems(children);

    m_list = new ContentList(this);
    m_list->setAllowMultipleSelection(true);
    m_list->setTileGap(int(TILE_GAP * s));
    const pugi::xml_node folder = m_data.node();
    m_list->setTileSize(QSize(tileExtent(Xml::childText(folder, "itemWidth"), DEFAULT_ITEM_WIDTH, s),
                              tileExtent(Xml::childText(folder, "itemHeight"), DEFAULT_ITEM_HEIGHT, s)));
    const QString textAlign = m_textAlign;
    // The alignment is captured by value, so renderers created later do not reach back into this
    // view.
    m_list->setItemRendererInitializer([textAlign](ListItemRenderer *r) {
        if (auto *tile = qobject_cast<ContentRenderer *>(r))
            tile->setContentStyle(textAlign);
    });
    m_list->setAccessibleName(baseTitle());
    m_list->setDataProvider(m_items);
    // Browsing comes first: tiles are not selectable until switchSelectionMode() turns it on,
    // though the list is already set for multiple selection.
    m_list->setIsSelectable(false);
    connect(m_list, &List::triggered, this, &ContentFolderView::tileTriggered);

    // The top level is given no previous screen and so gets no back button; m_back then stays
    // null.
    if (!m_lastScreenID.isEmpty()) {
        m_back = headerButton(m.text(QStringLiteral("back")), QStringLiteral("icon_arrow_left_64"),
                              Theme::BUTTON_HEADER_BACK, m.text(QStringLiteral("back")));
        connect(m_back, &Button::triggered, this, &ContentFolderView::goBack);
        m_header->setLeftItems({m_back});
    }
    layoutView();
}

void ContentFolderView::switchSelectionMode()
{
    if (!m_list || !m_sendingOffered)
        return;
    // One toggle serves both buttons: select enters the mode and cancel leaves it. The list and
    // both header sides must change together, or the buttons would not match what a tap does.
    m_selectionMode = !m_selectionMode;
    m_list->setIsSelectable(m_selectionMode);
    if (m_selectionMode) {
        m_header->setTitle(Model::getInstance().text(QStringLiteral("selectObjects")));
        m_header->setLeftItems({m_cancel});
        m_header->setRightItems({m_send});
    } else {
        m_header->setTitle(baseTitle());
        // At the top level there is no back button, so the left side is emptied to remove cancel.
        m_header->setLeftItems(m_back ? QList<QWidget *>{m_back} : QList<QWidget *>{});
        m_header->setRightItems({m_select});
    }
}

// Walks all content items below the folder, at any depth, and gathers the files of those marked as
// selected. A marked folder stands for its contents: with three files inside whose deny_sending is
// "false", "true" and absent, only the first is attached, because inner items need an explicit
// "false".
QStringList ContentFolderView::getAttachmentsFromXML(pugi::xml_node folder, const QString &lang,
                                                     const QMap<QString, LocalFileRecord> &records,
                                                     const QString &contentDirectory)
{
    QStringList out;
    // Converted once to UTF-8, the encoding of the attribute values it is compared with.
    const std::string code = Xml::u8(lang);
    for (pugi::xml_node item : Xml::descendants(folder, "content")) {
        if (Xml::childText(item, "selected") != QLatin1String("true"))
            continue;
        // A mark left on an item that may not be sent (from an older tree, say) sends nothing.
        if (!ContentRenderer::canBeSelected(item))
            continue;
        if (isFolder(item)) {
            // Inner folders are skipped as items, but their files are not lost, since the walk
            // already covers all descendants.
            for (pugi::xml_node inner : Xml::descendants(item, "content"))
                if (!isFolder(inner) && Xml::childText(inner, "deny_sending") == QLatin1String("false"))
                    addFilesOf(inner, code, records, contentDirectory, out);
        } else {
            addFilesOf(item, code, records, contentDirectory, out);
        }
    }
    return out;
}

void ContentFolderView::send()
{
    MailComposer &composer = MailComposer::instance();
    // No composer on this device: the button does nothing.
    if (!composer.canSendMail() || !m_data)
        return;
    const Model &m = Model::getInstance();
    MailComposer::Message message;
    // Files that cannot be attached are left out, so the composer may open with fewer attachments
    // than items marked, or with none.
    message.attachments = getAttachmentsFromXML(m_data.node(), m.lang, m.localFiles, m.contentDirectory);
    composer.compose(message);
}

void ContentFolderView::tileTriggered(int index)
{
    // In selection mode a tap is meant to mark the tile, so it must not open the item as well.
    if (!m_list || m_selectionMode)
        return;
    const XmlElement item = m_list->itemAt(index).value<XmlElement>();
    if (!item)
        return;
    const Model &m = Model::getInstance();
    if (isFolder(item.node())) {
        // A folder without content children is not opened, which avoids an empty level.
        if (item.node().child("content"))
            openFolder(item);
        return;
    }
    const std::string code = Xml::u8(m.lang);
    // The first file in the current language is shown and ends the search. The log line is reached
    // only when no language matches.
    for (pugi::xml_node file : item.node().child("files").children("file"))
        if (code == file.attribute("lang").value()) {
            ContentDisplayController::getInstance().showContent(
                Xml::attr(file, "md5hash"), Xml::resText(item.node().child("name"), m.lang));
            return;
        }
    Logger::getInstance().log(QStringLiteral("ContentFolderView: file not found"));
}

void ContentFolderView::openFolder(const XmlElement &item)
{
    ScreenNavigator *nav = screenNavigator();
    if (!nav)
        return;
    const int next = m_level + 1;
    // The screen id depends on depth, not on the folder: from level 0 any folder opens under the
    // prefix plus "1". Sibling folders therefore share one screen.
    const QString id = FOLDER_LEVEL_PREFIX + QString::number(next);
    const QVariantMap properties{{QStringLiteral("data"), QVariant::fromValue(item)},
                                 {QStringLiteral("level"), next},
                                 {QStringLiteral("lastScreenID"), screenID()},
                                 {QStringLiteral("textAlign"), m_textAlign}};
    // A level visited before is registered already, so it is given the new folder's properties
    // instead of being added again.
    if (nav->has(id))
        nav->setProperties(id, properties);
    else
        nav->addScreen<ContentFolderView>(id, properties);
    nav->setTransition(ScreenNavigator::Transition::SlideLeft);
    nav->show(id);
}

void ContentFolderView::goBack()
{
    ScreenNavigator *nav = screenNavigator();
    if (!nav || m_lastScreenID.isEmpty())
        return;
    // Set before show(), which uses the current direction; openFolder() sets its own, so the two
    // moves do not affect each other.
    nav->setTransition(ScreenNavigator::Transition::SlideRight);
    nav->show(m_lastScreenID);
}

void ContentFolderView::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    layoutView();
}

void ContentFolderView::layoutView()
{
    // A resize can arrive before initialize() has built the parts, and without data they are never
    // built. The header serves as the test for both, since the list is created before the first
    // layout.
    if (!m_header)
        return;
    const int h = m_header->sizeHint().height();
    m_header->setGeometry(0, 0, width(), h);
    // The list gets what the header leaves: a height of 700 with a 100 pixel header gives 600, and
    // a view lower than the header gives 0.
    m_list->setGeometry(0, h, width(), qMax(0, height() - h));
}
