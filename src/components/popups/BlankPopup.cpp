/*
 * Keeps a white picture stretched over the stage. A parent change makes event renew the watch on
 * the parent and call draw, a Resize of the watched widget reaches draw through eventFilter, and
 * draw takes the popup's geometry from the stage. The picture is fitted in draw and in
 * resizeEvent, once initialize has created it.
 */
#include "components/popups/BlankPopup.h"

#include "Model.h"
#include "kit/Image.h"
#include "kit/PopUpManager.h"
#include "kit/TextureAtlas.h"

#include <QEvent>

namespace {
const QRect BACKGROUND_GRID(6, 6, 2, 2);
}

BlankPopup::BlankPopup(QWidget *parent) : LayoutGroup(parent) {}

BlankPopup::~BlankPopup() = default;

void BlankPopup::initialize()
{
    const Model &m = Model::getInstance();
    m_picture = new Image(this);
    const Texture bg = m.atlas ? m.atlas->getTexture(QStringLiteral("button-bg-white")) : Texture();
    if (!bg.isNull())
        m_picture->setTexture(bg.withGrid(BACKGROUND_GRID).withScale(m.SCALE > 0 ? m.SCALE : 1.0));
    m_picture->setTint(0xFFFFFF);
    m_picture->setMaintainAspectRatio(false);
    // Mouse events pass the picture by, although it covers the whole popup.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->ensureInitialized();
    draw();
}

bool BlankPopup::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        Kit::watchParent(this, m_watched);
        draw();
    }
    return LayoutGroup::event(event);
}

bool BlankPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Resize)
        draw();
    return LayoutGroup::eventFilter(watched, event);
}

void BlankPopup::resizeEvent(QResizeEvent *event)
{
    LayoutGroup::resizeEvent(event);
    // A resize can come before initialize has made the picture.
    if (m_picture)
        m_picture->setGeometry(rect());
}

void BlankPopup::draw()
{
    // On the stage: the stage's size; off it, nothing to follow.
    if (!m_watched || !PopUpManager::isPopUp(this))
        return;
    const QSize stage = PopUpManager::stageSize();
    // While the stage reports an empty size, the watched widget's size stands in.
    setGeometry(QRect(QPoint(0, 0), stage.isEmpty() ? m_watched->size() : stage));
    if (m_picture)
        m_picture->setGeometry(rect());
}
