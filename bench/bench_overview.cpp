// The tablet lead overview with 1,000 stored leads against the same with 10, in the same run: the time to
// show the list (build, lay out, draw), and the time to select a row and show its details (open the lead
// file, fill the panel, draw). Only the rows on show exist, so both should stay flat in the lead count.
#include "BenchUtil.h"

#include "Model.h"
#include "Quintaro_Boothwise_v2.h"
#include "controller/StorageController.h"
#include "kit/List.h"
#include "kit/ScreenNavigator.h"
#include "platform/BoothwiseApplication.h"
#include "platform/EmbeddedResources.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"
#include "screens/Overview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <memory>

namespace {
// A lead document of a visitor with a few fields marked for the overview.
QByteArray leadDocument(const LeadReference &r)
{
    QString xml =
        QStringLiteral("<sheet><name>%1</name><createdShort>%2</createdShort><id>%3</id>"
                       "<sheetName>Trade fair</sheetName><editor>anna</editor><cat><page><group><col>")
            .arg(r.name, r.createdShort, r.id);
    const char *names[] = {"First name", "Last name", "Company", "City", "E-mail", "Phone"};
    for (const char *n : names)
        xml += QStringLiteral("<field><type>TextInput</type><overview>1</overview><name><lang lang=\"en-GB\" "
                              "value=\"%1\"/></name><value>%1 of %2</value></field>")
                   .arg(QLatin1String(n), r.id);
    xml += QStringLiteral("<field><type>Dropdown</type><overview>1</overview><name><lang lang=\"en-GB\" "
                          "value=\"Interest\"/></name><value>1</value><options><option><lang lang=\"en-GB\" "
                          "value=\"-\"/></option><option><lang lang=\"en-GB\" value=\"Products\"/></option>"
                          "</options></field>");
    return (xml + QStringLiteral("</col></group></page></cat></sheet>")).toUtf8();
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

struct Figures
{
    double showMs;
    double selectMs;
};

Figures measure(int leads, ScreenNavigator *nav)
{
    Model &m = Model::getInstance();
    QList<LeadReference> refs;
    for (int i = 0; i < leads; ++i) {
        const LeadReference r = Bench::sampleLeadReference(i, m.leadDirectory);
        QFile f(StorageController::leadFilePath(r.fileURL));
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write(leadDocument(r));
        refs << r;
    }
    m.currentLead = XmlElement();
    m.leads->setItems(refs);
    StorageController::getInstance().loadLead(0);

    QList<double> shows, selects;
    for (int run = 0; run < 15; ++run) {
        nav->clear();
        settle();
        QElapsedTimer t;
        t.start();
        auto *screen = qobject_cast<Overview *>(nav->show(QStringLiteral("overview")));
        settle();
        screen->grab();
        shows << Bench::elapsedMs(t);

        // Alternate between two rows in the middle, so every selection opens another lead.
        const int row = leads / 2 + (run % 2);
        QElapsedTimer s;
        s.start();
        screen->list->setSelectedIndex(row);
        settle();
        screen->grab();
        selects << Bench::elapsedMs(s);
        if (m.leadSelected() != row)
            qFatal("bench_overview: the selected lead did not open");
    }
    nav->clear();
    settle();
    return {Bench::median(shows), Bench::median(selects)};
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    Bench::useOffscreenUnlessSet();
    BoothwiseApplication app(argc, argv);
    initEmbeddedResources();
    MemoryProtectedStorage secrets;
    StorageController::getInstance().setProtectedStorage(&secrets);
    Runtime::getInstance().setStageSize(QSize(2048, 1536));
    Runtime::getInstance().setScreenDpi(264);
    auto entry = std::make_unique<Quintaro_Boothwise_v2>();
    entry->startEngine();
    QWidget stage;
    stage.resize(2048, 1536);
    auto *nav = new ScreenNavigator(&stage);
    nav->setTransitionDuration(0);
    nav->addScreen<Overview>(QStringLiteral("overview"));
    stage.show();

    measure(10, nav); // warm-up
    const Figures ten = measure(10, nav);
    const Figures thousand = measure(1000, nav);
    QTextStream out(stdout);
    out << "10 leads: show " << ten.showMs << " ms, select " << ten.selectMs << " ms\n";
    out << "1000 leads: show " << thousand.showMs << " ms, select " << thousand.selectMs << " ms\n";
    out << "RESULT overview_1000 " << thousand.showMs << " ms ratio " << thousand.showMs / ten.showMs
        << " goal <= 2\n";
    out << "RESULT overview_select_1000 " << thousand.selectMs << " ms ratio "
        << thousand.selectMs / ten.selectMs << " goal <= 2\n";
    return 0;
}
