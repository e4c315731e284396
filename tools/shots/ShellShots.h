#pragma once

#include <QSize>
#include <QStringList>

// Renders the main shell of the device in each of its modes (normal, customer mode on tablets, multimedia)
// over a configured store (languages, templates, users, a home layout page), home with its template picker
// open, and home without a configuration's lists. Needs a started application (theme, atlas). Returns the
// files written ("" for one that failed).
QStringList shootShell(const QString &outDir, const QString &device, QSize stage);
