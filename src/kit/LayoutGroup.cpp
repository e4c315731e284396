/*
 * Paints a container's optional background skin behind its children; setting the skin schedules
 * the repaint, and the layout accessor gives null unless a kit layout is installed.
 */
#include "kit/LayoutGroup.h"

#include "kit/KitLayout.h"

#include <QPainter>

LayoutGroup::LayoutGroup(QWidget *parent) : KitBase<QWidget>(parent) {}

LayoutGroup::~LayoutGroup() = default;

KitLayout *LayoutGroup::kitLayout() const
{
    return qobject_cast<KitLayout *>(layout());
}

void LayoutGroup::setBackgroundSkin(const Skin &skin)
{
    m_background = skin;
    update();
}

void LayoutGroup::paintEvent(QPaintEvent *)
{
    if (m_background.isNone())
        return;
    QPainter p(this);
    Kit::drawSkin(p, QRectF(rect()), m_background, Kit::effectiveAlpha(this));
}
