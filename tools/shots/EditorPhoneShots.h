#pragma once

#include <QSize>
#include <QStringList>

// Renders the end of a lead's road in the editor over the sample lead: the phone editor on its first page
// (phones), the end page with the lead incomplete and complete, and the validation popup over the editor
// (the phone editor on phones, the tablet editor on tablets). Needs a started application (theme, atlas).
// Returns the files written ("" for one that failed).
QStringList shootEditorEnd(const QString &outDir, const QString &device, QSize stage);
