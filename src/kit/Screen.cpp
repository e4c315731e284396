/*
 * Copies each map entry onto the screen as a property named by its key.
 */
#include "kit/Screen.h"

Screen::Screen(QWidget *parent) : KitBase<QWidget>(parent) {}

void Screen::setScreenProperties(const QVariantMap &properties)
{
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        setProperty(it.key().toUtf8().constData(), it.value());
}
