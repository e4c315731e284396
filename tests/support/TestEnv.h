#pragma once

#include "utils/XmlUtil.h"

#include <QString>
#include <QStringList>

// Keeps a test away from the user's data: HOME and the XDG folders point at a fresh temporary folder and
// QStandardPaths' test mode is on. Call first thing in initTestCase().
namespace TestEnv {
QString isolate();
QString home();
// The log file's text, and emptying it.
QString logText();
void clearLog();
// tests/fixtures/<name>
QString fixture(const QString &name);
QString readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);
// A localisation document in which the text of each of `keys` reads "[key]", so a test can tell which text
// a popup shows.
XmlElement keyLocalization(const QStringList &keys);
} // namespace TestEnv
