#pragma once

#include "utils/XmlUtil.h"

#include <QString>

class DemoServer;

// The sample customer's content cached as a content update leaves it: the update runs once against the
// stand-in server (logged in as the sample user), then `tree()` is a pristine copy of the content tree and
// the cache records stay in Model.
namespace SampleContent {
// Runs the update; false (with a warning) when it fails or leaves files uncached.
bool cache(DemoServer &server);
// A fresh copy of the cached content tree (no selection marks), to put into Model.content.
XmlElement tree();
// The digest of the file of `lang` under the item named `name` (in en-GB) in `container` ("thumbs" or
// "files"); "" when there is none.
QString digestOf(const QString &name, const char *container = "files",
                 const QString &lang = QStringLiteral("en-GB"));
// The native path of the cached copy of `digest` ("" when not cached).
QString cachedPath(const QString &digest);
} // namespace SampleContent
