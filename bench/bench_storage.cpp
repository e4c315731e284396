// Times one saveStatus with 1,000 lead references and one loadData that reads them back.
// Runs in a temporary HOME with QStandardPaths' test mode, so no user data is touched.
#include "Model.h"
#include "controller/StorageController.h"
#include "platform/MemoryProtectedStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/boothwise-bench-XXXXXX"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    MemoryProtectedStorage secrets;
    StorageController &sc = StorageController::getInstance();
    sc.setProtectedStorage(&secrets);
    Model &m = Model::getInstance();
    m.initFolders();
    QList<LeadReference> refs;
    for (int i = 0; i < 1000; ++i) {
        LeadReference r;
        r.id = QString::number(1700000000000LL + i);
        r.name = QStringLiteral("Lead %1").arg(i + 1);
        r.created = QStringLiteral("2023-11-14T22:13:20-00:00");
        r.createdShort = QStringLiteral("14/11/2023 23:13");
        r.fileURL = QStringLiteral("file://") + m.leadDirectory + u'/' + r.id + QStringLiteral(".xml");
        r.status = QStringLiteral("local");
        r.md5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        r.previewURL = QStringLiteral("file:///images/1700000000000.jpg");
        r.overviewLine1 = QStringLiteral("Anna Example Acme Corporation");
        r.overviewLine2 = QStringLiteral("anna@example.com");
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
        save.append(t.nsecsElapsed() / 1e6);
        m.leads->clear();
        t.start();
        sc.reopenStore(); // reading the file is part of the start-up cost
        sc.loadData();
        load.append(t.nsecsElapsed() / 1e6);
        if (m.leads->size() != 1000) {
            std::fprintf(stderr, "loadData restored %d references\n", m.leads->size());
            return 1;
        }
        m.setLeadSelected(-1);
    }
    auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.at(v.size() / 2);
    };
    std::printf("store file: %lld bytes\n", qlonglong(QFileInfo(sc.store().filePath()).size()));
    std::printf("saveStatus, 1000 lead references: median %.2f ms, min %.2f ms (%d runs)\n", median(save),
                *std::min_element(save.begin(), save.end()), runs);
    std::printf("open + loadData, 1000 lead references: median %.2f ms, min %.2f ms (%d runs)\n", median(load),
                *std::min_element(load.begin(), load.end()), runs);
    return 0;
}
