// The settings store file as found on the device: a file that opens flushes and reopens to the same values,
// byte for byte the same file the second time; a file that does not open is kept aside unchanged, never
// overwritten, and the store starts empty.
#include "FuzzEnv.h"
#include "controller/StorageController.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>

namespace {
const char *const WHAT = "SettingsStore";
QString g_folder;

// Turns the store's values into one JSON object, so two stores can be compared in a single step.
// QJsonObject compares by key and value, so the order in which keys() lists them has no effect.
QJsonObject encoded(const SettingsStore &store)
{
    QJsonObject out;
    for (const QString &key : store.keys())
        out.insert(key, SettingsStore::encode(store.value(key)));
    return out;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzEnv::setUp(argc, argv);
    // This target does not call setUpApp, so the record types are registered here, before the
    // first store is opened.
    StorageController::registerRecordTypes();
    // Must follow setUp, which redirects QStandardPaths; asked earlier, the folder could be the
    // real one of the user, and each input removes it.
    g_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/store");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList app = FuzzEnv::appFolders();
    const FuzzEnv::Snapshot outside = FuzzEnv::snapshot(app);
    // Clears the store and any kept-aside file of the previous input, so what is found below comes
    // from this one.
    QDir(g_folder).removeRecursively();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = g_folder + QStringLiteral("/fuzz.json");
    FUZZ_CHECK(FuzzEnv::writeFile(path, bytes), WHAT, QStringLiteral("cannot write the input"));

    SettingsStore store(QStringLiteral("fuzz"), g_folder);
    // If the store used another path, the checks below would say nothing about the input just
    // written.
    FUZZ_CHECK(store.filePath() == path, WHAT, QStringLiteral("the store reads ") + store.filePath());
    if (!store.open()) {
        const QString aside = store.keptAsidePath();
        FUZZ_CHECK(!aside.isEmpty(), WHAT, QStringLiteral("an unreadable store was not kept aside"));
        FUZZ_CHECK(QFileInfo(aside).absolutePath() == QFileInfo(path).absolutePath(), WHAT,
                   QStringLiteral("kept aside outside its folder: ") + aside);
        FUZZ_CHECK(FuzzEnv::readFile(aside) == bytes, WHAT,
                   QStringLiteral("the kept file differs from the input"));
        FUZZ_CHECK(store.keys().isEmpty(), WHAT, QStringLiteral("an unreadable store kept values"));
        // The next save writes a fresh store and leaves the kept file alone.
        store.setValue(QStringLiteral("k"), QStringLiteral("v"));
        // The result is not checked, because this branch is about the kept file, which must hold
        // the input's bytes before and after the save.
        store.flush();
        FUZZ_CHECK(FuzzEnv::readFile(aside) == bytes, WHAT, QStringLiteral("a save changed the kept file"));
    } else {
        FUZZ_CHECK(store.keptAsidePath().isEmpty(), WHAT, QStringLiteral("a readable store was kept aside"));
        // Taken before the flush, so it holds what was read from the input and can expose a value
        // lost in writing.
        const QJsonObject values = encoded(store);
        FUZZ_CHECK(store.flush(), WHAT, QStringLiteral("a store that opened cannot be written back"));
        const QByteArray first = FuzzEnv::readFile(path);

        // A second object has to read the file from disk, so it cannot pass on values held in
        // memory by the first.
        SettingsStore again(QStringLiteral("fuzz"), g_folder);
        FUZZ_CHECK(again.open(), WHAT,
                   QStringLiteral("the store written from a readable one does not read: ") +
                       QString::fromUtf8(first));
        FUZZ_CHECK(encoded(again) == values, WHAT,
                   QStringLiteral("values changed across a flush: ") + QString::fromUtf8(first));
        FUZZ_CHECK(again.flush(), WHAT, QStringLiteral("the second flush failed"));
        // Compared with the first flush, not with the input: spacing or key order may change once,
        // but writing the same values again must give identical bytes.
        FUZZ_CHECK(FuzzEnv::readFile(path) == first, WHAT,
                   QStringLiteral("the second flush wrote another file: ") + QString::fromUtf8(first));
    }
    FuzzEnv::checkUntouched(outside, app, WHAT);
    return 0;
}
