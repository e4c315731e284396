// Times applying a 5 MB configuration reply of 200 templates to the model and storing it (parse, apply,
// store), against parsing the same bytes with pugixml alone as the floor, measured in the same run:
//   config_apply_200            every run brings a changed reply (every template differs), so it is stored
//   config_apply_200_unchanged  the same reply again, so nothing needs writing
// Runs in a temporary HOME with QStandardPaths' test mode, so no user data is touched.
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
QByteArray sheet(int n, int revision)
{
    QByteArray out = "<sheet><sheetName>Template " + QByteArray::number(n) + " revision " +
                     QByteArray::number(revision) + "</sheetName><sheetID>" + QByteArray::number(1000 + n) +
                     "</sheetID>";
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

QByteArray configReply(int sheets, int revision)
{
    QByteArray out = "<result><sheets>";
    for (int i = 0; i < sheets; ++i)
        out += sheet(i, revision);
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

struct Figures
{
    QList<double> floor, apply, parse;
};

// Parses `reply` with pugixml alone (the floor), then applies it the way a downloaded reply is applied.
bool measure(const QByteArray &reply, Figures &f)
{
    QElapsedTimer t;
    t.start();
    {
        pugi::xml_document doc;
        if (!doc.load_buffer(reply.constData(), size_t(reply.size()))) {
            std::fprintf(stderr, "pugixml refused the reply\n");
            return false;
        }
    }
    f.floor.append(Bench::elapsedMs(t));

    t.start();
    const XmlElement parsed = XmlElement::parse(reply);
    f.parse.append(Bench::elapsedMs(t));
    ServiceController::getInstance().getConfigResult(parsed, reply);
    f.apply.append(Bench::elapsedMs(t));
    if (Model::getInstance().sheets->size() != 200) {
        std::fprintf(stderr, "the reply gave %d templates\n", int(Model::getInstance().sheets->size()));
        return false;
    }
    return true;
}

void result(const char *name, const Figures &f, double goal)
{
    const double apply = Bench::median(f.apply);
    const double floor = Bench::median(f.floor);
    std::printf("%s: apply + store %.1f ms (of which XmlElement::parse %.1f ms), pugixml parse %.1f ms\n",
                name, apply, Bench::median(f.parse), floor);
    std::printf("RESULT %s %.2f ms ratio %.2f goal <= %.1f\n", name, apply, apply / floor, goal);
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
    ServiceController::getInstance();

    const int runs = 11;
    QList<QByteArray> replies;
    for (int i = 0; i <= runs; ++i)
        replies.append(configReply(200, i));
    std::printf("configuration reply: %.1f MB, 200 templates, %d runs\n", replies.first().size() / 1e6, runs);

    // A device that holds a configuration already; every run brings one that differs in every template.
    Figures changed;
    if (!measure(replies.first(), changed))
        return 1;
    changed = {};
    for (int i = 1; i <= runs; ++i)
        if (!measure(replies.at(i), changed))
            return 1;

    Figures unchanged;
    for (int i = 0; i < runs; ++i)
        if (!measure(replies.last(), unchanged))
            return 1;

    result("config_apply_200", changed, 3);
    result("config_apply_200_unchanged", unchanged, 1.5);
    return 0;
}
