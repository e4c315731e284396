#pragma once

#include <QSize>
#include <QStringList>

// Renders the photo and business-card fields empty and with a picture, the card's options callout and the
// please-wait popup. Needs a started application (theme, atlas, folders). Returns the files written ("" for
// one that failed).
QStringList shootMedia(const QString &outDir, const QString &device, QSize stage);
