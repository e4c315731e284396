#pragma once

#include <QSize>
#include <QStringList>

// Renders the scanner, sketch and signature fields empty and filled, the sketch editor with a drawing and the
// signature pad being signed. Needs a started application (theme, atlas, image folder). Returns the files
// written ("" for one that failed).
QStringList shootSketches(const QString &outDir, const QString &device, QSize stage);
