#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

class QWidget;

namespace Kit {
// Renders `widget` and its children into an image of the widget's size times `scale` (also a widget that
// is not shown; its pending layout is applied first). `background` fills the image first: transparent
// by default, an opaque colour for an opaque bitmap.
QImage renderToImage(QWidget *widget, qreal scale = 1.0, const QColor &background = Qt::transparent);
// Only the part `source` (widget coordinates) of the rendering, `source.size() * scale` pixels.
QImage renderToImage(QWidget *widget, const QRect &source, qreal scale = 1.0,
                     const QColor &background = Qt::transparent);
} // namespace Kit
