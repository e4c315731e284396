#pragma once

#include <QSize>
#include <QStringList>

// Renders the settings screen of the device (with a configured store: counts, pickers, the tablet-only
// buttons), the customer-mode cover and the inactivity warning over it. Needs a started application
// (theme, atlas). Returns the files written ("" for one that failed).
QStringList shootSettings(const QString &outDir, const QString &device, QSize stage);
