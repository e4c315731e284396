#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>

class QNetworkAccessManager;
class FakeNetwork;

// What every fuzz target shares: a throw-away HOME with a sentinel folder beside it, the application
// object, a fake network, and the checks that hold whatever the input.
namespace FuzzEnv {
// Call once from LLVMFuzzerInitialize: HOME, XDG folders and QStandardPaths' test mode point into a fresh
// temporary folder; an offscreen QApplication exists afterwards.
void setUp(int *argc, char ***argv);
// After setUp: the model as a started app has it (default localisation, folders, version), secrets in
// memory, and the settings store opened from the app's storage folder.
void setUpApp();
// The temporary root (HOME is "<root>/home", the sentinels lie in "<root>/sentinel" and in HOME).
QString root();
QString home();
// The fake network every request goes through; its handler and records are the caller's to set.
FakeNetwork &network();

// Every file and folder under root() except those under `appFolders`, with a digest of each file's bytes.
using Snapshot = QMap<QString, QByteArray>;
Snapshot snapshot(const QStringList &appFolders);
// Aborts with a report when something outside `appFolders` was created, changed or removed.
void checkUntouched(const Snapshot &before, const QStringList &appFolders, const char *what);
// The application's own folders (storage, documents folder of the content cache, cache, config).
QStringList appFolders();

// Aborts, naming the request, when the fake network was asked for anything but http or https.
void checkOnlyHttpRequests(const char *what);

// Runs the event loop until `done` holds or `limitMs` passed; true when done.
bool spinUntil(const std::function<bool()> &done, int limitMs);
void spin(int ms);

// Reports `message` and aborts, so libFuzzer keeps the input.
[[noreturn]] void fail(const char *what, const QString &message);

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);
// The parts of `data` between lines that read "----" (a separator no reply needs).
QList<QByteArray> split(const uint8_t *data, size_t size, int maxParts);
} // namespace FuzzEnv

#define FUZZ_CHECK(cond, what, message)                                                                      \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            FuzzEnv::fail(what, message);                                                                    \
    } while (false)
