#include "kit/KitRender.h"

#include <QLayout>
#include <QPainter>
#include <QWidget>

namespace Kit {

namespace {

void activateLayouts(QWidget *w)
{
    // A widget that was never shown has not run its layouts yet; render would show children unplaced.
    w->ensurePolished();
    if (QLayout *l = w->layout())
        l->activate();
    for (QWidget *c : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        activateLayouts(c);
}

} // namespace

QImage renderToImage(QWidget *widget, qreal scale, const QColor &background)
{
    if (!widget)
        return {};
    return renderToImage(widget, widget->rect(), scale, background);
}

QImage renderToImage(QWidget *widget, const QRect &source, qreal scale, const QColor &background)
{
    if (!widget || source.isEmpty() || scale <= 0)
        return {};
    if (!widget->isVisible())
        activateLayouts(widget);
    const QSize size(qMax(1, qRound(source.width() * scale)), qMax(1, qRound(source.height() * scale)));
    QImage img(size, background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    // DrawChildren only: the widget's own background (palette window colour) would cover `background`.
    widget->render(&p, QPoint(), QRegion(source), QWidget::DrawChildren);
    p.end();
    return img;
}

} // namespace Kit
