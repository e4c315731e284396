/*
 * Adds a divider widget to the default list row and places it again on every resize and every
 * change of skin. placeBorder() and backgroundRect() both use borderHeight(), so the background
 * ends exactly where the divider starts.
 */
#include "components/renderer/BottomBorderItemRenderer.h"

#include "kit/Quad.h"

#include <QResizeEvent>

BottomBorderItemRenderer::BottomBorderItemRenderer(QWidget *parent) : DefaultListItemRenderer(parent) {}

void BottomBorderItemRenderer::setBorderBottomSkin(QWidget *skin)
{
    if (skin == m_border)
        return;
    if (m_border)
        m_border->deleteLater();
    m_border = skin;
    if (m_border) {
        m_border->setParent(this);
        m_border->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_border->lower();
        m_border->show();
    }
    placeBorder();
    update();
}

int BottomBorderItemRenderer::borderHeight() const
{
    if (!m_border)
        return 0;
    // A Quad is asked for its own size, because the widget's height is what placeBorder() sets
    // from this result.
    if (const auto *q = qobject_cast<const Quad *>(m_border.data()))
        return qRound(q->quadSize().height());
    return m_border->height();
}

QRectF BottomBorderItemRenderer::backgroundRect() const
{
    return QRectF(0, 0, width(), qMax(0, height() - borderHeight()));
}

void BottomBorderItemRenderer::resizeEvent(QResizeEvent *event)
{
    DefaultListItemRenderer::resizeEvent(event);
    placeBorder();
}

void BottomBorderItemRenderer::placeBorder()
{
    if (!m_border)
        return;
    const int h = borderHeight();
    const int left = qRound(paddingLeft());
    m_border->setGeometry(left, height() - h, qMax(0, width() - left), h);
}
