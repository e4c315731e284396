// Opening a lead in the tablet editor and validating it: a 20-page lead of 200 fields against a 1-page lead
// of 10 fields, in the same run. The page window keeps opening flat; validation grows with the fields.
#include "BenchUtil.h"

#include "Model.h"
#include "Quintaro_Boothwise_v2.h"
#include "components/fields/editor/FormField.h"
#include "components/pages/FormPage.h"
#include "controller/StorageController.h"
#include "platform/BoothwiseApplication.h"
#include "platform/EmbeddedResources.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"
#include "screens/Editor.h"

#include <QApplication>
#include <QTextStream>
#include <memory>

namespace {
// The text goes into the attribute unescaped, so callers must pass it without quotes, ampersands
// or angle brackets.
QString name(const QString &t)
{
    return QStringLiteral("<name><lang lang=\"en-GB\" value=\"%1\"/></name>").arg(t);
}

// Ten fields a page: texts, choices, a date, a toggle, a text block; half of them mandatory.
QString lead(int pages)
{
    QString xml =
        QStringLiteral("<sheet><name>Bench</name><createdShort>now</createdShort><cat>") + name("C");
    // The id runs on across pages, so field ids stay unique in the whole lead: the second page
    // starts at f10.
    int id = 0;
    for (int p = 0; p < pages; ++p) {
        xml += QStringLiteral("<page>") + name(QStringLiteral("Page %1").arg(p)) +
               QStringLiteral("<group><col>");
        // The length of this table sets the fields per page, so 20 pages give 200 fields.
        const char *types[] = {"TextInput",     "TextInput",   "TextArea",     "Dropdown", "RadioGroup",
                               "CheckboxGroup", "DateCallout", "ToggleSwitch", "Text",     "TextInput"};
        for (const char *type : types) {
            const QString fid = QStringLiteral("f%1").arg(id);
            xml += QStringLiteral("<field><id>%1</id><type>%2</type>%3")
                       .arg(fid, QLatin1String(type), name(fid));
            // Even ids become mandatory, five on each page, and no field is given a value.
            if (id % 2 == 0)
                xml += QStringLiteral("<mandatory>standard</mandatory>");
            xml += QStringLiteral(
                       "<options><option><id>a</id>%1</option><option><id>b</id>%2</option></options>")
                       .arg(name("A"), name("B"));
            xml += QStringLiteral("</field>");
            ++id;
        }
        xml += QStringLiteral("</col></group></page>");
    }
    return xml + QStringLiteral("</cat></sheet>");
}

// Polled by measure between event passes; it looks at the first page only, so the other pages do
// not count towards the opening time.
bool firstPageReady(Editor *e)
{
    // The empty check must come before first(), which needs a non-empty list.
    if (!e->initialized || e->pages.isEmpty())
        return false;
    auto *p = qobject_cast<FormPage *>(e->pages.first().data());
    // Returning false here would keep the waiting loop in measure turning, as there are no fields
    // to wait for.
    if (!p || !p->active)
        return true; // a lead without form pages
    for (const auto &f : p->fields)
        if (!f || !f->isInitialized())
            return false;
    return true;
}

struct Figures
{
    double openMs;
    double validateMs;
};

// Each run builds a new editor on a freshly parsed lead, and the median keeps a single slow run
// from shifting the figures.
Figures measure(const QString &xml, QWidget *stage)
{
    Model &m = Model::getInstance();
    QList<double> opens, validations;
    for (int run = 0; run < 7; ++run) {
        m.currentLead = XmlElement::parse(xml);
        LeadReference ref;
        ref.id = QStringLiteral("1");
        // The list holds just this reference, so index 0 below selects it; all of this is done
        // before the clock starts.
        m.leads->setItems({ref});
        m.setLeadSelected(0);
        QElapsedTimer t;
        t.start();
        auto *editor = new Editor(stage);
        editor->setGeometry(stage->rect());
        editor->show();
        // Building the page needs the event loop, so events are handled until every field reports
        // itself initialized.
        while (!firstPageReady(editor))
            QCoreApplication::processEvents();
        opens << Bench::elapsedMs(t);
        QElapsedTimer v;
        v.start();
        for (int i = 0; i < 20; ++i)
            editor->validateLead();
        // The mean of 20 calls, since one may be too short to time well: 30 ms in all is 1.5 ms
        // each.
        validations << Bench::elapsedMs(v) / 20;
        editor->dispose();
        delete editor;
        // Events still pending are handled here, outside both timings, before the next run.
        QCoreApplication::processEvents();
    }
    return {Bench::median(opens), Bench::median(validations)};
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    // Must come before the application object, which picks its platform plugin when it is
    // constructed.
    Bench::useOffscreenUnlessSet();
    BoothwiseApplication app(argc, argv);
    initEmbeddedResources();
    MemoryProtectedStorage secrets;
    // The controller gets the address of a local, which therefore has to live until main ends.
    StorageController::getInstance().setProtectedStorage(&secrets);
    Runtime::getInstance().setStageSize(QSize(2048, 1536));
    Runtime::getInstance().setScreenDpi(264);
    auto entry = std::make_unique<Quintaro_Boothwise_v2>();
    entry->startEngine();
    QWidget stage;
    stage.resize(2048, 1536);
    stage.show();

    measure(lead(1), &stage); // warm-up
    const Figures one = measure(lead(1), &stage);
    const Figures twenty = measure(lead(20), &stage);
    QTextStream out(stdout);
    out << "1 page: open " << one.openMs << " ms, validate " << one.validateMs << " ms\n";
    out << "20 pages: open " << twenty.openMs << " ms, validate " << twenty.validateMs << " ms\n";
    out << "RESULT editor_open_20pages " << twenty.openMs << " ms ratio " << twenty.openMs / one.openMs
        << " goal <= 2\n";
    // Twenty times the fields make a ratio of 20 linear growth: 0.1 ms against 2 ms just meets the
    // goal. A missed goal is only visible in the output, as the exit code stays 0.
    out << "RESULT validate_20pages " << twenty.validateMs << " ms ratio "
        << twenty.validateMs / one.validateMs << " goal <= 20\n";
    return 0;
}
