#pragma once

#include "utils/XmlUtil.h"

#include <QImage>
#include <QString>

// The picture file a sketch or signature field names in `imageFileName`, inside the image folder of Model.
// Only a bare file name counts (the names come from lead documents); any other name is no picture.
namespace FieldPicture {
// The file's path; "" when the field names none or the name is not bare.
QString path(pugi::xml_node field);
// Whether the field names a picture file that exists.
bool exists(pugi::xml_node field);
// A new name for a picture stored now: the epoch milliseconds followed by `suffix`, never the same or
// smaller than a picture name this process gave before, and none the image folder holds.
QString newFileName(const QString &suffix);
// Stores `picture` as a PNG under a new name and makes it the field's picture (`status` "local"); the earlier
// file goes only once the new one is written. On failure the field and its earlier file stay as they were,
// the failure is logged under `owner` and false returned with the reason in `error`.
bool storePng(pugi::xml_node field, const QImage &picture, const QString &owner, QString *error = nullptr);
// Deletes the field's file (when it exists) and empties `imageFileName`; `status` stays.
void remove(pugi::xml_node field);
} // namespace FieldPicture
