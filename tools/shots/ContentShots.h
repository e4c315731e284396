#pragma once

#include <QSize>
#include <QStringList>

// Renders the content browser on the sample customer's content (the top level, a folder level, selection
// mode with two items chosen) and the document viewer on the sample brochure. Needs a started application
// (theme, atlas). Returns the files written ("" for one that failed).
QStringList shootContent(const QString &outDir, const QString &device, QSize stage);
