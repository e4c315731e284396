// Times uploading 100 leads with 3 images of 300 KB each through uploadAll against the stand-in server, as a
// ratio to curl posting the same requests (one process, the connection reused, TCP_NODELAY on both ends as
// the stand-in server sets it) to the same server.
// The fixed 0.2 s pauses before each lead and each image are set to 0: they measure the clock, not the
// upload. Runs in a temporary HOME with QStandardPaths' test mode, so no user data is touched.
#include "BenchUtil.h"
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "platform/MemoryProtectedStorage.h"
#include "support/DemoServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QWidget>
#include <cstdio>

namespace {
constexpr int LEADS = 100;
constexpr int IMAGES = 3;
constexpr qsizetype IMAGE_BYTES = 300 * 1024;
const char *IMAGE_FIELDS[] = {"f_card", "f_foto", "f_sig"};

const char *SHEET = R"(<sheet><sheetName>Bench</sheetName><cat><page><group><col>
  <field><id>f_name</id><type>TextInput</type><value>Ada Lovelace +49 ü €</value></field>
  <field><id>f_card</id><type>card</type></field>
  <field><id>f_foto</id><type>foto</type></field>
  <field><id>f_sig</id><type>Signature</type></field>
</col></group></page></cat></sheet>)";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray quoted(const QString &s)
{
    return '"' + s.toUtf8().replace('\\', "\\\\").replace('"', "\\\"") + '"';
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    Bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    // The status popup needs a stage, as in the app (without one every step warns).
    QWidget stage;
    stage.resize(1024, 768);
    stage.show();
    PopUpManager::setRoot(&stage);

    // The stand-in server on a free port, stopped on every way out.
    DemoServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorText()));
        return 1;
    }
    const QString base = server.baseUrl();

    MemoryProtectedStorage secrets;
    StorageController &storage = StorageController::getInstance();
    storage.setProtectedStorage(&secrets);
    Model &m = Model::getInstance();
    ServiceController &sc = ServiceController::getInstance();
    m.initFolders();
    m.serverURL = base;
    m.sheets->setItems({XmlElement::parse(QByteArray(SHEET))});
    m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});

    // The leads, and the same bytes for curl.
    const QString curlDir = home.path() + QStringLiteral("/curl");
    QDir().mkpath(curlDir);
    QByteArray curlConfig;
    qint64 bytes = 0;
    for (int i = 0; i < LEADS; ++i) {
        storage.createNewLead();
        const QString id = m.leads->at(m.leadSelected()).id;
        for (int k = 0; k < IMAGES; ++k) {
            QByteArray image(IMAGE_BYTES, Qt::Uninitialized);
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(image.data()),
                                                  image.size() / 4);
            const QString name = id + u'_' + QString::number(k) + QStringLiteral(".jpg");
            writeFile(QDir(m.imageDirectory).filePath(name), image);
            writeFile(QDir(curlDir).filePath(name), image);
            Xml::setChildText(
                Xml::findDescendant(m.currentLead.node(), "field", "id", QLatin1String(IMAGE_FIELDS[k])),
                "imageFileName", name);
        }
        storage.saveStatus();
        const QByteArray xml = readFile(QDir(m.leadDirectory).filePath(id + QStringLiteral(".xml")));
        const QString xmlPath = QDir(curlDir).filePath(id + QStringLiteral(".xml"));
        writeFile(xmlPath, xml);
        bytes += xml.size() + IMAGES * IMAGE_BYTES;

        curlConfig += "url = " + quoted(base + QStringLiteral("/manager/dorvella/get_lead.php")) +
                      "\ndata-urlencode = " + quoted(QStringLiteral("xml@") + xmlPath) +
                      "\noutput = \"/dev/null\"\nnext\n";
        for (int k = 0; k < IMAGES; ++k) {
            const QString name = id + u'_' + QString::number(k) + QStringLiteral(".jpg");
            curlConfig +=
                "url = " + quoted(base + QStringLiteral("/manager/dorvella/get_lead_detail_img.php")) +
                "\nform = " + quoted(QStringLiteral("field_id=") + QLatin1String(IMAGE_FIELDS[k])) +
                "\nform = " + quoted(QStringLiteral("lead_id=") + id) + "\nform = " +
                quoted(QStringLiteral("Filedata=@") + QDir(curlDir).filePath(name) +
                       QStringLiteral(";type=image/jpeg")) +
                "\noutput = \"/dev/null\"\nnext\n";
        }
    }
    storage.closeSelectedLead();
    sc.uploadStepPause = 0;

    QElapsedTimer t;
    t.start();
    sc.uploadAll();
    while (sc.uploading || sc.popup()->isShown()) {
        if (sc.popup()->hasOkButton()) {
            std::fprintf(stderr, "the upload failed: %s\n", qPrintable(sc.popup()->subline()));
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double appSeconds = Bench::elapsedSeconds(t);
    if (!m.leads->isEmpty()) {
        std::fprintf(stderr, "%d leads were not uploaded\n", m.leads->size());
        return 1;
    }

    curlConfig.chop(int(qstrlen("next\n"))); // "next" separates requests; none follows the last
    const QString configPath = QDir(curlDir).filePath(QStringLiteral("requests.conf"));
    writeFile(configPath, curlConfig);
    QProcess curl;
    t.start();
    // curl reuses the connection between the requests of one config file; --tcp-nodelay is its default,
    // given here so the floor does not depend on the curl version.
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--fail"),
                QStringLiteral("--tcp-nodelay"), QStringLiteral("--config"), configPath});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return 1;
    }
    const double curlSeconds = Bench::elapsedSeconds(t);

    std::printf("%d leads, %d images of %lld KB each, %.1f MB in all\n", LEADS, IMAGES,
                (long long)(IMAGE_BYTES / 1024), bytes / 1e6);
    std::printf("uploadAll (no pauses): %.3f s\n", appSeconds);
    std::printf("curl, same requests:   %.3f s\n", curlSeconds);
    std::printf("RESULT upload_all_100x3 %.3f s ratio %.2f goal <= 2\n", appSeconds,
                appSeconds / curlSeconds);
    return 0;
}
