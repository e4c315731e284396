// repair_1000: the start-up repair of 1,000 lead files that the lead list does not name (each read, parsed
// and made a reference), against reading and parsing the same files with pugixml alone in the same run.
#include "BenchUtil.h"

#include "Model.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "platform/EmbeddedResources.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <cstdio>
#include <pugixml.hpp>

namespace {
constexpr int FILES = 1000;
constexpr int ROUNDS = 7;

// A visitor template of 40 answered fields in four pages, about the size of a fair's form.
QByteArray visitorSheet()
{
    QByteArray text = "<sheet>\n  <sheetName>Trade fair visitor</sheetName>\n  <sheetID>7</sheetID>\n";
    for (int page = 0; page < 4; ++page) {
        text += "  <cat><page><name><lang lang=\"en-GB\" value=\"Page\"/></name><group><col>\n";
        for (int f = 0; f < 10; ++f)
            text +=
                QStringLiteral("    <field><id>f%1_%2</id><type>TextInput</type><name><lang lang=\"en-GB\" "
                               "value=\"Question %2\"/><lang lang=\"de-DE\" value=\"Frage %2\"/></name>"
                               "<mandatory>standard</mandatory><value>An answer of some length %1 %2</value>"
                               "</field>\n")
                    .arg(page)
                    .arg(f)
                    .toUtf8();
        text += "  </col></group></page></cat>\n";
    }
    return text + "</sheet>\n";
}

// A lead as the visitor template leaves it: the template, its answers and the header.
QByteArray leadText(int i, const QByteArray &sheet)
{
    QByteArray text = sheet;
    const QByteArray header = QStringLiteral("  <createdShort>14/11/2023, 23:%1</createdShort>\n"
                                             "  <created>2023-11-14T22:13:20Z</created>\n"
                                             "  <name>Lead %2</name>\n  <id>%3</id>\n"
                                             "  <user>anna</user>\n  <customer>demo</customer>\n")
                                  .arg(i % 60)
                                  .arg(i + 1)
                                  .arg(1700000000000LL + i)
                                  .toUtf8();
    text.insert(text.lastIndexOf("</sheet>"), header);
    return text;
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    Bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    initEmbeddedResources();
    Model &m = Model::getInstance();
    m.init();
    m.initFolders();
    QWidget stage;
    stage.resize(1024, 768);
    PopUpManager::setRoot(&stage);

    const QByteArray sheet = visitorSheet();
    QStringList paths;
    for (int i = 0; i < FILES; ++i) {
        const QString path = m.leadDirectory + QStringLiteral("/%1.xml").arg(1700000000000LL + i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(leadText(i, sheet)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
    }
    m.sheets->setItems({XmlElement::parse(sheet)});
    m.customer = QStringLiteral("demo");
    m.user = QStringLiteral("anna");

    StorageController &storage = StorageController::getInstance();
    QList<double> floorRuns, readerRuns, repairRuns;
    for (int round = 0; round < ROUNDS; ++round) {
        // The floor: each file read and parsed by pugixml, nothing more.
        QElapsedTimer t;
        t.start();
        size_t nodes = 0;
        for (const QString &path : std::as_const(paths)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray bytes = f.readAll();
            pugi::xml_document doc;
            if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())))
                return 1;
            nodes += doc.document_element() ? 1 : 0;
        }
        floorRuns << Bench::elapsedMs(t);
        if (nodes != size_t(FILES))
            return 1;

        // The app's own reader of lead files over the same files (its checks included), for the report.
        t.start();
        for (const QString &path : std::as_const(paths))
            if (StorageController::readLeadFile(path, nullptr).isNull())
                return 1;
        readerRuns << Bench::elapsedMs(t);

        m.leads->setItems({});
        t.start();
        storage.sanityCheck();
        repairRuns << Bench::elapsedMs(t);
        if (m.leads->size() != FILES) {
            std::fprintf(stderr, "repair made %d references\n", int(m.leads->size()));
            return 1;
        }
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        QCoreApplication::processEvents();
    }
    const double floor = Bench::median(floorRuns);
    const double repair = Bench::median(repairRuns);
    std::printf("INFO repair_1000 pugixml_alone %.2f ms\n", floor);
    std::printf("INFO repair_1000 lead_file_reader %.2f ms\n", Bench::median(readerRuns));
    std::printf("RESULT repair_1000 %.2f ms ratio %.2f goal <= 2\n", repair, repair / floor);
    return 0;
}
