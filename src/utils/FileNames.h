#pragma once

#include <QString>

// File names taken from documents (image and thumbnail names of lead fields) name files inside one of our
// folders. Only bare names are accepted, so a document can never point a delete or an upload elsewhere.
namespace FileNames {
// Not empty, not "." or "..", and without "/", "\" or NUL.
bool isBareFileName(const QString &name);
// The path of `name` inside `folder`; empty when the folder is unset or the name is not bare.
QString pathInFolder(const QString &folder, const QString &name);
} // namespace FileNames
