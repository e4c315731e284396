// Times applying a 5 MB configuration reply of 200 templates to the model and storing it (parse, apply,
// store), against parsing the same bytes with pugixml alone as the floor. Runs in a temporary HOME with
// QStandardPaths' test mode, so no user data is touched.
#include "BenchUtil.h"
#include "Model.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "platform/MemoryProtectedStorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <pugixml.hpp>

namespace {
// One template of about 25 KB: four categories of pages with fields of the common types.
QByteArray sheet(int n)
{
    QByteArray out = "<sheet><sheetName>Template " + QByteArray::number(n) + "</sheetName><sheetID>" +
                     QByteArray::number(1000 + n) + "</sheetID>";
    int field = 0;
    for (int cat = 0; cat < 4; ++cat) {
        out += "<cat><name><lang lang=\"en-GB\" value=\"Category " + QByteArray::number(cat) + "\"/></name>";
        for (int page = 0; page < 3; ++page) {
            out += "<page><name><lang lang=\"en-GB\" value=\"Page\"/><lang lang=\"de-DE\" "
                   "value=\"Seite\"/></name>"
                   "<group><col>";
            for (int f = 0; f < 3; ++f, ++field) {
                out += "<field><id>f" + QByteArray::number(field) + "</id><type>" +
                       (f % 3 == 0   ? "Dropdown"
                        : f % 3 == 1 ? "TextInput"
                                     : "CheckboxGroup") +
                       "</type><name><lang lang=\"en-GB\" value=\"Field name " + QByteArray::number(field) +
                       "\"/><lang lang=\"de-DE\" value=\"Feldname " + QByteArray::number(field) +
                       " mit Umlauten äöü\"/></name><mandatory>none</mandatory><options>";
                for (int o = 0; o < 4; ++o)
                    out += "<option><id>" + QByteArray::number(o) +
                           "</id><name><lang lang=\"en-GB\" value=\"Option " + QByteArray::number(o) +
                           "\"/><lang lang=\"de-DE\" value=\"Auswahl " + QByteArray::number(o) +
                           "\"/></name></option>";
                out += "</options></field>";
            }
            out += "</col></group></page>";
        }
        out += "</cat>";
    }
    return out + "</sheet>";
}

QByteArray configReply(int sheets)
{
    QByteArray out = "<result><sheets>";
    for (int i = 0; i < sheets; ++i)
        out += sheet(i);
    out += "</sheets><config><enabled_debug>false</enabled_debug><send_images>true</send_images>"
           "<languages><language lang=\"de-DE\" name=\"Deutsch\" lang_id=\"1\"/>"
           "<language lang=\"en-GB\" name=\"English\" lang_id=\"2\"/></languages>"
           "<users><user username=\"Anna\"/><user username=\"Björn\"/></users>"
           "<styles><colors><COLOR_EDITOR_ICON>#112233</COLOR_EDITOR_ICON></colors></styles>"
           "<layout><page><type>home</type></page><page><type>editor</type></page></layout><localization>";
    for (int k = 0; k < 300; ++k)
        out += "<key" + QByteArray::number(k) + "><res lang=\"en-GB\">Text " + QByteArray::number(k) +
               "</res><res lang=\"de-DE\">Text " + QByteArray::number(k) + "</res></key" +
               QByteArray::number(k) + ">";
    return out + "</localization></config></result>";
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    Bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);

    MemoryProtectedStorage secrets;
    StorageController &storage = StorageController::getInstance();
    storage.setProtectedStorage(&secrets);
    Model &m = Model::getInstance();
    ServiceController &sc = ServiceController::getInstance();

    const QByteArray reply = configReply(200);
    const int runs = 10;
    QList<double> floor, apply, parseOnly, saveOnly;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        pugi::xml_document doc;
        if (!doc.load_buffer(reply.constData(), size_t(reply.size()))) {
            std::fprintf(stderr, "pugixml refused the reply\n");
            return 1;
        }
        floor.append(Bench::elapsedMs(t));

        // Every run starts from a device without configuration, so every part is new and replaced.
        m.languages->clear();
        m.colors = {};
        m.layout = {};
        m.local = {};
        t.start();
        const XmlElement parsed = XmlElement::parse(reply);
        parseOnly.append(Bench::elapsedMs(t));
        sc.getConfigResult(parsed);
        apply.append(Bench::elapsedMs(t));
        t.start();
        storage.saveConfig();
        saveOnly.append(Bench::elapsedMs(t));
        if (m.sheets->size() != 200) {
            std::fprintf(stderr, "the reply gave %d templates\n", m.sheets->size());
            return 1;
        }
    }
    std::printf("configuration reply: %.1f MB, %d templates, %d runs\n", reply.size() / 1e6, m.sheets->size(),
                runs);
    std::printf("parse + apply + store (median): %.1f ms\n", Bench::median(apply));
    std::printf("  of which XmlElement::parse:   %.1f ms\n", Bench::median(parseOnly));
    std::printf("  storing alone (saveConfig):   %.1f ms\n", Bench::median(saveOnly));
    std::printf("pugixml parse alone (median):   %.1f ms\n", Bench::median(floor));
    std::printf("ratio: %.1f\n", Bench::median(apply) / Bench::median(floor));
    return 0;
}
