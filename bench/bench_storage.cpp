// Times one saveStatus with 1,000 lead references and one loadData that reads them back.
// Runs in a temporary HOME with QStandardPaths' test mode, so no user data is touched.
#include "BenchUtil.h"
#include "Model.h"
#include "controller/StorageController.h"
#include "platform/MemoryProtectedStorage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    QCoreApplication app(argc, argv);

    MemoryProtectedStorage secrets;
    StorageController &sc = StorageController::getInstance();
    sc.setProtectedStorage(&secrets);
    Model &m = Model::getInstance();
    m.initFolders();
    QList<LeadReference> refs;
    for (int i = 0; i < 1000; ++i) {
        LeadReference r = Bench::sampleLeadReference(i, m.leadDirectory);
        r.previewURL = QStringLiteral("file:///images/1700000000000.jpg");
        refs.append(r);
    }
    m.leads->setItems(refs);
    m.setLeadSelected(-1);

    const int runs = 20;
    QList<double> save, load;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        sc.saveStatus();
        save.append(Bench::elapsedMs(t));
        m.leads->clear();
        t.start();
        sc.reopenStore(); // reading the file is part of the start-up cost
        sc.loadData();
        load.append(Bench::elapsedMs(t));
        if (m.leads->size() != 1000) {
            std::fprintf(stderr, "loadData restored %d references\n", m.leads->size());
            return 1;
        }
        m.setLeadSelected(-1);
    }
    std::printf("store file: %lld bytes\n", qlonglong(QFileInfo(sc.store().filePath()).size()));
    std::printf("saveStatus, 1000 lead references: median %.2f ms, min %.2f ms (%d runs)\n",
                Bench::median(save), *std::min_element(save.begin(), save.end()), runs);
    std::printf("open + loadData, 1000 lead references: median %.2f ms, min %.2f ms (%d runs)\n",
                Bench::median(load), *std::min_element(load.begin(), load.end()), runs);
    return 0;
}
