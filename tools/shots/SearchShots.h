#pragma once

#include <QSize>
#include <QStringList>

// Renders the database search over a small contact table: on tablets the search screen with results and
// with a row's details, on phones the start, list and detail screens. Needs a started application (theme,
// atlas). Returns the files written ("" for one that failed).
QStringList shootSearch(const QString &outDir, const QString &device, QSize stage);
