// The content catalogue of the customer server, with every listed file answered: an update ends, asks for
// nothing but http(s), writes nothing outside the content cache, and keeps only records of files it holds
// with the listed digest.
#include "FuzzEnv.h"
#include "Model.h"
#include "controller/ContentController.h"
#include "support/FakeNetwork.h"
#include "utils/Digest.h"
#include "vo/LocalFileRecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
const char *const WHAT = "content catalogue";

// Each file's body is its own name, so a catalogue can list the digest a download will have.
QByteArray bodyOf(const QUrl &url)
{
    return ContentController::fileNameOfUrl(url.toString()).toUtf8();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzEnv::setUp(argc, argv);
    FuzzEnv::setUpApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Model &m = Model::getInstance();
    ContentController &cc = ContentController::getInstance();
    const QByteArray catalogue(reinterpret_cast<const char *>(data), qsizetype(size));
    FakeNetwork &net = FuzzEnv::network();
    net.requests.clear();
    net.handler = [&catalogue](const FakeRequest &r) {
        if (r.url().path().endsWith(ContentController::CONTENTS_PATH))
            return FakeResponse::ok(catalogue);
        return FakeResponse::ok(bodyOf(r.url()));
    };

    m.serverURL = QStringLiteral("https://customer.invalid");
    m.user = QStringLiteral("anna");
    m.password = Digest::sha256HexUtf8(QStringLiteral("fair2026"));
    m.dbEnabled = false;
    m.requireScreenRefresh = false;
    m.lastUpdate = QString();
    m.localFiles.clear();
    m.content = XmlElement();
    for (const QString &name : QDir(m.contentDirectory).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(QDir(m.contentDirectory).filePath(name));
    cc.resetPopup();

    const QStringList app = FuzzEnv::appFolders();
    const FuzzEnv::Snapshot outside = FuzzEnv::snapshot(app);
    cc.getContent();
    FUZZ_CHECK(FuzzEnv::spinUntil([&cc] { return !cc.isUpdating(); }, 30000), WHAT,
               QStringLiteral("the update never ended"));
    FuzzEnv::checkOnlyHttpRequests(WHAT);

    const QString folder = QFileInfo(m.contentDirectory).absoluteFilePath();
    for (auto it = m.localFiles.cbegin(); it != m.localFiles.cend(); ++it) {
        const QString path = QUrl(it->url).toLocalFile();
        FUZZ_CHECK(QFileInfo(path).absolutePath() == folder, WHAT,
                   QStringLiteral("a record names a file outside the cache: ") + it->url);
        const QByteArray digest =
            QCryptographicHash::hash(FuzzEnv::readFile(path), QCryptographicHash::Md5).toHex();
        FUZZ_CHECK(QString::fromLatin1(digest) == it.key(), WHAT,
                   QStringLiteral("a record's file does not have its digest: ") + it.key());
    }
    // The wipe of an empty catalogue runs on its own thread; let it end before the next input.
    FuzzEnv::spinUntil(
        [&m] {
            return QDir(QFileInfo(m.contentDirectory).absolutePath())
                .entryList({QStringLiteral("Boothwise.deleting-*")}, QDir::Dirs | QDir::Hidden)
                .isEmpty();
        },
        10000);
    FuzzEnv::checkUntouched(outside, app, WHAT);
    return 0;
}
