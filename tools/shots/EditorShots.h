#pragma once

#include <QSize>
#include <QStringList>

// Renders the editor over a sample lead: every page, a picker open in its callout and a date spinner open.
// Needs a started application (theme, atlas). Returns the files written ("" for one that failed).
QStringList shootEditor(const QString &outDir, const QString &device, QSize stage);
