/*
 * Shows one element of the content tree as a tile and keeps it in step with its data, its list and
 * its size. Style and data may arrive before initialize() has made the child widgets, so the
 * methods that need them return early while m_headline is null, and initialize() applies both at
 * its end. New data goes through commitData(), which fills the texts and the thumbnail, decides
 * whether the tile must watch its list, and lays the tile out. Selection comes in through
 * drawSelectionState(), which also writes it to the XML node.
 */
#include "components/renderer/ContentRenderer.h"

#include "Model.h"
#include "Theme.h"
#include "components/ContentList.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/TextureAtlas.h"

#include <QPainter>
#include <QPixmapCache>
#include <QUrl>

namespace {
// Design units, times SCALE.
constexpr double THUMB_MAX_HEIGHT = 256;
constexpr double TEXT_TOP_GAP = 12;
constexpr double TEXT_GAP = 4;
constexpr double CHECK_SIZE = 48;
constexpr double CHECK_TOP = 8;
constexpr double CHECK_FROM_RIGHT = 56;
constexpr qreal DIMMED_ALPHA = 0.1;

double scale()
{
    // A scale of zero or less counts as 1, so the distances don't collapse or turn negative.
    const double s = Model::getInstance().SCALE;
    return s > 0 ? s : 1.0;
}

} // namespace

ContentRenderer::ContentRenderer(QWidget *parent) : ListItemRenderer(parent) {}

ContentRenderer::~ContentRenderer() = default;

XmlElement ContentRenderer::item() const
{
    return data().value<XmlElement>();
}

void ContentRenderer::initialize()
{
    const Model &m = Model::getInstance();
    m_thumbnail = new Image(this);
    m_thumbnail->setScaleMode(Image::ScaleMode::ShowAll);
    m_thumbnail->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_thumbnail->setMaintainAspectRatio(false);
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_headline = new Label(this);
    m_headline->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_description = new Label(this);
    m_description->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_check = new Image(this);
    if (m.atlas)
        m_check->setTexture(m.atlas->getTexture(QStringLiteral("ios-checked")));
    m_check->setTint(m.theme ? m.theme->COLOR_HEADER_TEXT : 0x034266);
    m_check->setMaintainAspectRatio(false);
    m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_check->hide();
    setContentStyle(m_contentStyle);
    commitData();
}

void ContentRenderer::setContentStyle(const QString &style)
{
    m_contentStyle = style;
    if (!m_headline)
        return;
    const bool center = style == STYLE_CENTER;
    m_headline->setStyleName(center ? Theme::LABEL_CONTENT_HL_CENTER : Theme::LABEL_CONTENT_HL);
    m_description->setStyleName(center ? Theme::LABEL_CONTENT_D_CENTER : Theme::LABEL_CONTENT_D);
    // Both labels are initialized before layoutTile(), which asks the headline for its height.
    m_headline->ensureInitialized();
    m_description->ensureInitialized();
    layoutTile();
}

void ContentRenderer::setPadding(qreal padding)
{
    m_padding = padding;
    layoutTile();
}

void ContentRenderer::setGap(qreal gap)
{
    m_gap = gap;
    layoutTile();
}

void ContentRenderer::setBackgroundSkin(const std::optional<Skin> &skin)
{
    m_background = skin;
    update();
}

void ContentRenderer::setSelectedBackgroundSkin(const std::optional<Skin> &skin)
{
    m_selectedBackground = skin;
    update();
}

bool ContentRenderer::canBeSelected(pugi::xml_node item)
{
    // Only the exact text "true" blocks an item, so "TRUE" leaves it selectable. A null node is
    // not selectable.
    return item && Xml::childText(item, "deny_sending") != QLatin1String("true");
}

bool ContentRenderer::canBeSelected() const
{
    return canBeSelected(item().node());
}

bool ContentRenderer::isSelectableForAccessibility() const
{
    auto *list = qobject_cast<ContentList *>(owner());
    return list && list->isSelectable() && canBeSelected();
}

void ContentRenderer::dataChanged()
{
    commitData();
    ListItemRenderer::dataChanged();
}

void ContentRenderer::commitData()
{
    if (!m_headline)
        return;
    const Model &m = Model::getInstance();
    const pugi::xml_node node = item().node();
    // A recycled tile without an item must drop everything of its last one, including the
    // connection to the list.
    if (!node) {
        m_thumbnail->setTexture(Texture());
        m_headline->setText(QString());
        m_description->setText(QString());
        setAccessibleName(QString());
        followList(false);
        layoutTile();
        return;
    }
    m_thumbnail->setTexture(thumbnailTexture());
    const QString headline = Xml::resText(node.child("name"), m.lang);
    m_headline->setText(headline);
    m_description->setText(Xml::resText(node.child("description"), m.lang));
    // Assistive tools know the tile by its headline.
    setAccessibleName(headline);
    m_headline->setAccessibleName(headline);
    // Only an item that cannot be selected changes its look with the list, so other tiles need no
    // connection.
    followList(!canBeSelected());
    layoutTile();
}

// Finds the `file` entry of the current language, maps its hash to a local file and loads that. A
// missing entry, address or path and an unreadable file all give an empty Texture, for which
// layoutTile() reserves no height.
Texture ContentRenderer::thumbnailTexture() const
{
    const Model &m = Model::getInstance();
    const std::string code = Xml::u8(m.lang);
    QString hash;
    for (pugi::xml_node file : item().node().child("thumbs").children("file"))
        if (code == file.attribute("lang").value()) {
            hash = Xml::attr(file, "md5hash");
            break;
        }
    if (hash.isEmpty())
        return Texture();
    const QString url = m.getFileURL(hash);
    const QString path = url.isEmpty() ? QString() : QUrl(url).toLocalFile();
    if (path.isEmpty())
        return Texture();
    // Tiles are recycled while a level scrolls; a thumbnail is read from disk once.
    const QString key = QStringLiteral("content-thumb:") + path;
    Texture t;
    // On a hit find() fills the pixmap of `t`. On a miss the file is read, and only a successful
    // read is cached, so a failed one is tried again next time.
    if (!QPixmapCache::find(key, &t.pixmap)) {
        QString error;
        t = Kit::readTexture(path, &error);
        if (t.isNull())
            return Texture();
        QPixmapCache::insert(key, t.pixmap);
    }
    return t;
}

void ContentRenderer::followList(bool on)
{
    // The old connection goes first, otherwise each new item would add another one to the same
    // list. updateAlpha() runs in both cases, because a recycled tile may still be dimmed for its
    // last item.
    if (m_listConnection)
        disconnect(m_listConnection);
    m_listConnection = {};
    if (on && owner())
        m_listConnection = connect(owner(), &List::changed, this, &ContentRenderer::updateAlpha);
    updateAlpha();
}

void ContentRenderer::updateAlpha()
{
    auto *list = qobject_cast<ContentList *>(owner());
    const bool dim = list && list->isSelectable() && item() && !canBeSelected();
    Kit::setAlpha(this, dim ? DIMMED_ALPHA : 1.0);
    update();
}

void ContentRenderer::drawSelectionState(bool selected)
{
    m_tileSelected = selected;
    // The node is a handle into the XML tree, so the selection is stored there and not just in
    // this tile.
    if (const pugi::xml_node node = item().node())
        Xml::setChildText(node, "selected", selected ? QStringLiteral("true") : QStringLiteral("false"));
    if (m_check)
        m_check->setVisible(selected);
    update();
}

void ContentRenderer::resizeEvent(QResizeEvent *event)
{
    ListItemRenderer::resizeEvent(event);
    layoutTile();
}

void ContentRenderer::layoutTile()
{
    if (!m_headline)
        return;
    const double s = scale();
    const int w = width();
    int thumbHeight = 0;
    const Texture t = m_thumbnail->texture();
    // The picture takes the full width in its own proportions up to a height limit. At scale 1 and
    // width 300, a 600 x 400 texture gets 300 * 400 / 600 = 200 pixels, while a 300 x 600 one
    // would need 600 and is held to 256.
    if (!t.isNull() && t.size().width() > 0)
        thumbHeight =
            qMin(int(THUMB_MAX_HEIGHT * s), qRound(double(w) * t.size().height() / t.size().width()));
    m_thumbnail->setGeometry(0, 0, w, thumbHeight);
    m_thumbnail->setVisible(thumbHeight > 0);
    int y = thumbHeight + int(TEXT_TOP_GAP * s);
    // An empty headline takes no height, but the gap after it stays. The description gets whatever
    // is left below, or 0 if nothing is.
    const int headlineHeight = m_headline->text().isEmpty() ? 0 : m_headline->heightForWidth(w);
    m_headline->setGeometry(0, y, w, headlineHeight);
    y += headlineHeight + int(TEXT_GAP * s);
    m_description->setGeometry(0, y, w, qMax(0, height() - y));
    const int check = int(CHECK_SIZE * s);
    // The mark starts 56 units from the right edge and is 48 wide, which leaves 8 units, the same
    // as above it. It overlaps the thumbnail and is therefore raised.
    m_check->setGeometry(w - int(CHECK_FROM_RIGHT * s), int(CHECK_TOP * s), check, check);
    m_check->raise();
}

void ContentRenderer::paintEvent(QPaintEvent *)
{
    // Each state uses its own skin; a missing one paints nothing and does not borrow the other.
    const std::optional<Skin> &skin = m_tileSelected ? m_selectedBackground : m_background;
    if (!skin)
        return;
    QPainter p(this);
    Kit::drawSkin(p, rect(), *skin, Kit::effectiveAlpha(this));
}
