// Times saveStatus against its floor, a durable atomic write (temporary file, fsync, rename, folder fsync)
// of the same bytes, measured in the same run:
//   saveStatus_1000            1,000 lead references
//   saveStatus_1000_config200  the same with a 200-template configuration stored beside them
//   saveStatus_10000           10,000 lead references
// Each run changes what a busy fair changes between two saves: one reference (its upload status) and the
// lead counter. It also reports open + loadData of the stored references. Runs in a temporary HOME with
// QStandardPaths' test mode, so no user data is touched.
#include "BenchUtil.h"
#include "Model.h"
#include "controller/StorageController.h"
#include "platform/MemoryProtectedStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The floor: the same bytes written the durable atomic way with nothing around it.
bool durableWrite(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".floor-tmp";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.constData(), target.constData()) != 0)
        return false;
    const int dir =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir < 0)
        return false;
    ::fsync(dir);
    ::close(dir);
    return true;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<XmlElement> templates(int count)
{
    QList<XmlElement> out;
    for (int i = 0; i < count; ++i) {
        QByteArray xml = "<sheet><sheetName>Template " + QByteArray::number(i) + "</sheetName>";
        for (int f = 0; f < 120; ++f)
            xml +=
                "<field><id>f" + QByteArray::number(f) +
                "</id><type>TextInput</type><name><lang lang=\"en-GB\" value=\"Field name\"/></name></field>";
        out.append(XmlElement::parse(xml + "</sheet>"));
    }
    return out;
}

// Returns false when the store did not round-trip.
bool measure(const char *name, int references, int sheets, const QString &folder)
{
    StorageController &sc = StorageController::getInstance();
    Model &m = Model::getInstance();
    QDir(folder).removeRecursively();
    sc.reopenStore(folder);
    m.sheets->setItems(templates(sheets));
    sc.saveConfig();

    QList<LeadReference> refs;
    for (int i = 0; i < references; ++i) {
        LeadReference r = Bench::sampleLeadReference(i, m.leadDirectory);
        r.previewURL = QStringLiteral("file:///images/1700000000000.jpg");
        refs.append(r);
    }
    m.leads->setItems(refs);
    m.setLeadSelected(-1);
    sc.saveStatus();

    const QString floorPath = QDir(folder).filePath(QStringLiteral("floor.json"));
    const int runs = 21;
    QList<double> save, floor;
    for (int i = 0; i < runs; ++i) {
        LeadReference changed = m.leads->at(i * 37 % references);
        changed.status =
            changed.status == QLatin1String("local") ? QStringLiteral("verified") : QStringLiteral("local");
        m.leads->replace(i * 37 % references, changed);
        m.leadCounter += 1;
        QElapsedTimer t;
        t.start();
        if (!sc.saveStatus()) {
            std::fprintf(stderr, "saveStatus failed\n");
            return false;
        }
        save.append(Bench::elapsedMs(t));

        const QByteArray bytes = readAll(sc.store().filePath());
        t.start();
        if (!durableWrite(floorPath, bytes)) {
            std::fprintf(stderr, "the floor's write failed\n");
            return false;
        }
        floor.append(Bench::elapsedMs(t));
    }

    QList<double> load;
    for (int i = 0; i < 7; ++i) {
        m.leads->clear();
        QElapsedTimer t;
        t.start();
        sc.reopenStore(folder); // reading the files is part of the start-up cost
        sc.loadData();
        load.append(Bench::elapsedMs(t));
        if (m.leads->size() != references || m.sheets->size() != sheets) {
            std::fprintf(stderr, "loadData restored %d references, %d templates\n", int(m.leads->size()),
                         int(m.sheets->size()));
            return false;
        }
        m.setLeadSelected(-1);
    }
    const double s = Bench::median(save);
    const double f = Bench::median(floor);
    std::printf("%s: status file %lld bytes, saveStatus %.2f ms, durable write %.2f ms, open + loadData "
                "%.2f ms\n",
                name, qlonglong(QFileInfo(sc.store().filePath()).size()), s, f, Bench::median(load));
    std::printf("RESULT %s %.2f ms ratio %.2f goal <= 1.5\n", name, s, s / f);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    QCoreApplication app(argc, argv);

    MemoryProtectedStorage secrets;
    StorageController &sc = StorageController::getInstance();
    sc.setProtectedStorage(&secrets);
    Model::getInstance().initFolders();

    const QString folder = home.filePath(QStringLiteral("store"));
    if (!measure("saveStatus_1000", 1000, 0, folder) ||
        !measure("saveStatus_1000_config200", 1000, 200, folder) ||
        !measure("saveStatus_10000", 10000, 0, folder))
        return 1;
    return 0;
}
