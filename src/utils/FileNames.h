#pragma once

#include <QString>

// File names taken from documents (image and thumbnail names of lead fields) name files inside one of our
// folders. Only bare names are accepted, so a document can never point a delete or an upload elsewhere.
namespace FileNames {
// Not empty, not "." or "..", and without "/", "\" or NUL.
bool isBareFileName(const QString &name);
// The path of `name` inside `folder`; empty when the folder is unset or the name is not bare.
QString pathInFolder(const QString &folder, const QString &name);
// True when `path` names a file directly in `folder`, exactly as pathInFolder forms it: a path that climbs
// out and back in, or goes through a sub-folder, does not count.
bool isInFolder(const QString &path, const QString &folder);
// A new picture name: the epoch time in milliseconds, in decimal digits, followed by ".jpg". Names handed
// out by this process only ever grow (a picture and its thumbnail are often stored within one millisecond,
// and the clock may step back), and a name that `folder` (when set) already holds is passed over. Safe from
// any thread.
QString nextImageFileName(const QString &folder = QString());
} // namespace FileNames
