#pragma once

#include <QSize>
#include <QStringList>

// Renders every prompt (no lead, no edit, delete-or-keep, the five password prompts, the validation popup
// with few and many failures) over an empty stage, and a lead list with rows in every status beside field
// labels. Needs a started application (theme, atlas). Returns the files written ("" for one that failed).
QStringList shootPrompts(const QString &outDir, const QString &device, QSize stage);
