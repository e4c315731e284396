// Times the start-up up to the first screen shown on the stage (the entry created, the window shown, Main's
// start-up sequence run and the first frame painted), with an empty store and with a configured store that
// holds 1,000 lead references. Offscreen, in a temporary HOME with QStandardPaths' test mode.
#include "BenchUtil.h"
#include "Main.h"
#include "Model.h"
#include "Quintaro_Boothwise_v2.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "platform/BoothwiseApplication.h"
#include "platform/EmbeddedResources.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
struct Result
{
    double first = 0;
    double median = 0;
    double min = 0;
    QString screen;
};

void flush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

Result run(const QString &storeFolder, int runs)
{
    StorageController &storage = StorageController::getInstance();
    QList<double> times;
    Result r;
    for (int i = 0; i < runs; ++i) {
        storage.reopenStore(storeFolder);
        QElapsedTimer t;
        t.start();
        auto entry = std::make_unique<Quintaro_Boothwise_v2>();
        entry->startEngine();
        // The first frame of the first screen.
        entry->window()->repaint();
        QCoreApplication::processEvents();
        const double ms = Bench::elapsedMs(t);
        times.append(ms);
        r.screen = entry->main()->nav->activeScreenID();
        entry.reset();
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        flush();
    }
    r.first = times.first();
    r.median = Bench::median(times);
    r.min = *std::min_element(times.begin(), times.end());
    return r;
}

void print(const char *label, const Result &r, const QString &stage)
{
    std::printf("%-38s %-10s first %8.1f ms   median %8.1f ms   min %8.1f ms   -> \"%s\"\n", label,
                qPrintable(stage), r.first, r.median, r.min, qPrintable(r.screen));
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    Bench::useOffscreenUnlessSet();
    BoothwiseApplication app(argc, argv);
    initEmbeddedResources();

    MemoryProtectedStorage secrets;
    StorageController &storage = StorageController::getInstance();
    storage.setProtectedStorage(&secrets);
    Model &model = Model::getInstance();
    Runtime &runtime = Runtime::getInstance();
    const int runs = 11;

    const QString emptyStore = home.filePath(QStringLiteral("store-empty"));
    const QString leadStore = home.filePath(QStringLiteral("store-leads"));
    QDir().mkpath(emptyStore);
    QDir().mkpath(leadStore);

    // A configured device with 1,000 lead references (no lead open).
    storage.reopenStore(leadStore);
    model.sheets->setItems({XmlElement::parse(QByteArray("<sheet><id>1</id><name/></sheet>"))});
    model.layout = XmlElement::parse(QByteArray("<layout><page><type>home</type></page></layout>"));
    storage.saveConfig();
    QList<LeadReference> refs;
    for (int i = 0; i < 1000; ++i)
        refs.append(Bench::sampleLeadReference(i, QStringLiteral("/leads")));
    model.leads->setItems(refs);
    model.setLeadSelected(-1);
    storage.saveStatus();
    model.sheets->setItems({});
    model.layout = XmlElement();
    model.leads->clear();

    struct Device
    {
        QSize stage;
        double dpi;
    };
    const Device devices[] = {{QSize(2048, 1536), 264}, {QSize(1242, 2688), 458}};
    for (const Device &d : devices) {
        runtime.setStageSize(d.stage);
        runtime.setScreenDpi(d.dpi);
        const QString stage = QStringLiteral("%1x%2").arg(d.stage.width()).arg(d.stage.height());
        print("empty store", run(emptyStore, runs), stage);
        const Result leads = run(leadStore, runs);
        print("configured store, 1,000 lead refs", leads, stage);
        if (model.leads->size() != 1000) {
            std::fprintf(stderr, "the start-up restored %d references\n", int(model.leads->size()));
            return 1;
        }
    }
    return 0;
}
