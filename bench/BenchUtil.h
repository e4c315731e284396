#pragma once

// What the benchmark programs share: an isolated home, the offscreen platform, timing and medians, and the
// lead references a busy fair leaves in the store.
#include "vo/LeadReference.h"

#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>

namespace Bench {

// A temporary HOME (with the XDG data folder inside it) and QStandardPaths' test mode, so a benchmark never
// touches the user's data. Create it first thing, before the application object.
class IsolatedHome
{
public:
    IsolatedHome() : m_dir(QDir::tempPath() + QStringLiteral("/boothwise-bench-XXXXXX"))
    {
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/.local/share")).toUtf8());
        QStandardPaths::setTestModeEnabled(true);
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Benchmarks with widgets run headless unless a platform is chosen; call before the application object.
inline void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

inline double elapsedSeconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The upper median of the runs.
inline double median(QList<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs.at(runs.size() / 2);
}

// The `i`-th of a run of lead references whose documents are in `leadDirectory` (no preview).
inline LeadReference sampleLeadReference(int i, const QString &leadDirectory)
{
    LeadReference r;
    r.id = QString::number(1700000000000LL + i);
    r.name = QStringLiteral("Lead %1").arg(i + 1);
    r.created = QStringLiteral("2023-11-14T22:13:20-00:00");
    r.createdShort = QStringLiteral("14/11/2023 23:13");
    r.fileURL = QStringLiteral("file://") + leadDirectory + u'/' + r.id + QStringLiteral(".xml");
    r.status = QStringLiteral("local");
    r.md5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    r.overviewLine1 = QStringLiteral("Anna Example Acme Corporation");
    r.overviewLine2 = QStringLiteral("anna@example.com");
    return r;
}

} // namespace Bench
