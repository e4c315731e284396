#pragma once

#include <QSize>
#include <QStringList>

// Renders the lead overview of the device (tablet: list and detail panel, phone: list) with leads in every
// status: without a selection, with a selected lead and its details, with the options callout and with the
// delete confirmation. Needs a started application (theme, atlas, folders). Returns the files written ("" for
// one that failed).
QStringList shootOverview(const QString &outDir, const QString &device, QSize stage);
