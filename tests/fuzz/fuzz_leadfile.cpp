// Lead files as found in the lead folder, and the lead references of the store that name them, read as a
// start reads them. A file that
// parses is written back as what was read; a file that does not parse is kept byte for byte and no save
// writes over it; nothing outside the app's folders is read into a lead, rewritten or deleted.
//
// Input: the file's bytes, or "<reference fileURL>\n----\n<file bytes>" where "@ROOT@" and "@LEADS@" in the
// reference stand for the temporary root and the lead folder.
#include "FuzzEnv.h"
#include "Model.h"
#include "controller/StorageController.h"
#include "kit/ListCollection.h"
#include "vo/LeadReference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const char *const WHAT = "lead file";
QString g_leadPath;
QString g_sentinelLead;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzEnv::setUp(argc, argv);
    FuzzEnv::setUpApp();
    g_leadPath =
        QDir::cleanPath(QDir(Model::getInstance().leadDirectory).filePath(QStringLiteral("1000.xml")));
    g_sentinelLead = FuzzEnv::root() + QStringLiteral("/sentinel/leads/1.xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Model &m = Model::getInstance();
    StorageController &sc = StorageController::getInstance();
    const QList<QByteArray> parts = FuzzEnv::split(data, size, 2);
    const QByteArray bytes = parts.last();
    const QString ownURL = StorageController::leadFileURL(g_leadPath);
    QString fileURL = ownURL;
    if (parts.size() == 2) {
        fileURL = QString::fromUtf8(parts.first());
        fileURL.replace(QLatin1String("@ROOT@"), FuzzEnv::root());
        fileURL.replace(QLatin1String("@LEADS@"), m.leadDirectory);
    }

    // References the app could have written: a clean absolute path, to the own lead file, to a file that
    // does not exist, or to the sentinel lead outside the lead folder. Other files of this machine stay
    // out of the harness's reach.
    const QString refPath = StorageController::leadFilePath(fileURL);
    const QString cleanPath =
        refPath.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(refPath).absoluteFilePath());
    const bool ownFile = !refPath.isEmpty() && cleanPath == g_leadPath;
    if (!refPath.isEmpty() && (refPath != cleanPath || !cleanPath.startsWith(FuzzEnv::root() + u'/') ||
                               (!ownFile && cleanPath != g_sentinelLead && QFileInfo::exists(cleanPath))))
        return 0;

    const QStringList app = FuzzEnv::appFolders();
    const FuzzEnv::Snapshot outside = FuzzEnv::snapshot(app);
    FUZZ_CHECK(FuzzEnv::writeFile(g_leadPath, bytes), WHAT, QStringLiteral("cannot write the input"));

    LeadReference ref;
    ref.id = QStringLiteral("1000");
    ref.name = QStringLiteral("Lead 1");
    ref.status = Model::LEAD_STATUS_LOCAL;
    ref.fileURL = fileURL;
    // As a start finds it: the reference in the store, the lead it names opened by loadData.
    m.currentLead = XmlElement();
    m.setLeadSelected(-1);
    m.leads->clear();
    sc.store().setValue(QStringLiteral("leads"), SettingsStore::toList<LeadReference>({ref}));
    sc.store().setValue(QStringLiteral("leadSelected"), 0);
    FUZZ_CHECK(sc.store().flush(), WHAT, QStringLiteral("cannot write the store"));
    sc.reopenStore();
    sc.loadData();

    if (!m.currentLead.isNull()) {
        const QString path = StorageController::leadFilePath(fileURL);
        const QByteArray opened = m.currentLead.toUtf8();
        FUZZ_CHECK(sc.saveCurrentLead(), WHAT, QStringLiteral("a lead that opened cannot be saved"));
        QString error;
        const XmlElement back = StorageController::readLeadFile(path, &error);
        FUZZ_CHECK(!back.isNull(), WHAT, QStringLiteral("the saved lead does not read: ") + error);
        if (const QByteArray saved = back.toUtf8(); saved != opened) {
            qsizetype at = 0;
            while (at < saved.size() && at < opened.size() && saved.at(at) == opened.at(at))
                ++at;
            FuzzEnv::fail(WHAT,
                          QStringLiteral("the saved lead reads back otherwise from byte %1: %2 became %3")
                              .arg(at)
                              .arg(QString::fromLatin1(opened.mid(at, 16).toHex(' ')),
                                   QString::fromLatin1(saved.mid(at, 16).toHex(' '))));
        }
    } else if (ownFile) {
        FUZZ_CHECK(sc.isKeptUnparsable(g_leadPath), WHAT, QStringLiteral("an unparsable lead is not kept"));
        // Whatever is open next, this file is not written over.
        m.currentLead = XmlElement::parse(QByteArrayLiteral("<lead><name>Lead 1</name></lead>"));
        m.setLeadSelected(0);
        FUZZ_CHECK(!sc.saveCurrentLead(), WHAT, QStringLiteral("a save wrote over an unparsable lead"));
        FUZZ_CHECK(FuzzEnv::readFile(g_leadPath) == bytes, WHAT,
                   QStringLiteral("an unparsable lead changed"));
    }
    if (ownFile && m.currentLead.isNull())
        FUZZ_CHECK(FuzzEnv::readFile(g_leadPath) == bytes, WHAT, QStringLiteral("an unopened lead changed"));

    // Back to no lead: the lead list holds only the own file, which goes with the delete.
    ref.fileURL = ownURL;
    m.currentLead = XmlElement();
    m.leads->setItems({ref});
    m.setLeadSelected(0);
    sc.deleteSelectedLead();
    FUZZ_CHECK(!QFile::exists(g_leadPath), WHAT, QStringLiteral("the deleted lead file is still there"));
    FuzzEnv::checkUntouched(outside, app, WHAT);
    return 0;
}
