// A child process saves, edits and deletes leads in a loop and is killed with SIGKILL at random moments.
// After every kill the settings store and every lead file must parse, and every lead whose save had
// returned (the child reports it on stdout only after the call returned) must still be there.
#include "Model.h"
#include "controller/StorageController.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>

namespace {
// A pipe is normally block-buffered, so without the flush a report would stay in the child's
// memory and vanish with the kill. Once written to the pipe, it can be read after the child's
// death.
void say(const QString &line)
{
    const QByteArray b = (line + u'\n').toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stdout);
    fflush(stdout);
}

// Does not return: the loop runs until the parent kills the process. Each child gets the same
// `home`, so it starts from what the killed ones before it left.
int runChild(const QString &home)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    MemoryProtectedStorage secrets;
    StorageController &sc = StorageController::getInstance();
    sc.setProtectedStorage(&secrets);
    Model &m = Model::getInstance();
    m.deviceId = QStringLiteral("crash-test");
    sc.loadData();
    m.initFolders();
    // The sheet's one field has the id "n", which the edit step below looks up to change its
    // value.
    m.sheets->setItems(
        {XmlElement::parse(QByteArray("<sheet><sheetName>Crash</sheetName><cat><page><field><id>n</"
                                      "id><type>TextInput</type><value>0</value>"
                                      "</field></page></cat></sheet>"))});
    m.sheetSelected = 0;
    m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="crash"/>)"))});
    m.userSelected = 0;
    // The parent splits this line at spaces and demands exactly three parts, so neither path may
    // contain a space.
    say(QStringLiteral("ready ") + sc.store().filePath() + u' ' + m.leadDirectory);

    // Seeding with the process id gives children with different ids different sequences of steps.
    QRandomGenerator rng(quint32(QCoreApplication::applicationPid()));
    for (int step = 0;; ++step) {
        const double r = rng.generateDouble();
        // Below 12 leads a new one is made whatever `r` is, which also keeps the list from being
        // empty when bounded() picks an index. From 12 on, about 40 percent create, 40 percent
        // edit and 20 percent delete: 0.5 edits, 0.9 deletes.
        if (m.leads->size() < 12 || r < 0.4) {
            const int before = m.leads->size();
            sc.createNewLead();
            // Reports a lead only if the list grew by exactly one; the new one is then read at the
            // old size, the last index.
            if (m.leads->size() == before + 1)
                say(QStringLiteral("saved ") + m.leads->at(before).id);
        } else if (r < 0.8) {
            sc.loadLead(rng.bounded(m.leads->size()));
            if (m.hasOpenLead()) {
                // The step number makes the content new, and 0 to 1999 added characters vary its
                // length from save to save.
                Xml::setChildText(
                    Xml::findDescendant(m.currentLead.node(), "field", "id", QStringLiteral("n")), "value",
                    QString::number(step) + QString(rng.bounded(2000), u'x'));
                const QString id = m.leads->at(m.leadSelected()).id;
                if (sc.saveStatus())
                    say(QStringLiteral("saved ") + id);
            }
        } else {
            sc.loadLead(rng.bounded(m.leads->size()));
            if (m.hasOpenLead()) {
                // Announced before the deletion, the reverse of a save. A kill in the middle may
                // leave the lead or not, so the parent must stop expecting it beforehand; a report
                // afterwards could be lost although the lead was gone.
                say(QStringLiteral("deleting ") + m.leads->at(m.leadSelected()).id);
                sc.deleteSelectedLead();
            }
        }
    }
}

// The lead ids the store references; nullopt when it does not parse.
std::optional<QSet<QString>> storedLeadIds(const QString &path)
{
    QFile f(path);
    // A store that does not exist yet counts as empty, not as broken, since a kill can come before
    // it is first written.
    if (!f.exists())
        return QSet<QString>();
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError ||
        doc.object().value(QStringLiteral("format")).toString() != SettingsStore::FORMAT)
        return std::nullopt;
    QString error;
    const QVariant leads = SettingsStore::decode(
        doc.object().value(QStringLiteral("values")).toObject().value(QStringLiteral("leads")), &error);
    QSet<QString> ids;
    for (const LeadReference &r : SettingsStore::records<LeadReference>(leads))
        ids.insert(r.id);
    // A decoding error counts only if the store has a "leads" entry. Without that entry the result
    // is an empty set.
    if (!error.isEmpty() &&
        doc.object().value(QStringLiteral("values")).toObject().contains(QStringLiteral("leads")))
        return std::nullopt;
    return ids;
}
} // namespace

class TestLeadCrash : public QObject
{
    Q_OBJECT
private slots:
    // Runs 60 rounds of start, kill and check on one directory. `expected` is carried across
    // rounds, so a lead saved in round 3 is still looked for in round 60 unless a child announced
    // its deletion.
    void killedWhileSaving_losesNoReturnedSave()
    {
        StorageController::registerRecordTypes();
        QTemporaryDir home(QDir::tempPath() + QStringLiteral("/boothwise-crash-XXXXXX"));
        QVERIFY(home.isValid());
        QSet<QString> expected;
        // The fixed seed repeats the same delays in every run; which step a kill hits still
        // depends on the child's speed.
        QRandomGenerator rng(20260101);
        int kills = 0;
        int reportedSaves = 0;
        for (int round = 0; round < 60; ++round) {
            QProcess child;
            // Starts this same executable again; main() sends it to runChild because of the first
            // argument.
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), home.path()});
            QVERIFY(child.waitForStarted(10000));
            QByteArray out;
            // Waits for the ready line, so the kill does not fall into the start-up. Reports read
            // along with it stay in `out` for the evaluation below.
            while (!out.contains('\n') && child.waitForReadyRead(10000))
                out += child.readAllStandardOutput();
            const QList<QByteArray> ready = out.left(out.indexOf('\n')).split(' ');
            QVERIFY2(ready.size() == 3 && ready.at(0) == "ready", out.constData());
            const QString storePath = QString::fromUtf8(ready.at(1));
            const QString leadDir = QString::fromUtf8(ready.at(2));

            // Lets the child work for 5 to 60 ms, as bounded(56) gives 0 to 55.
            QThread::msleep(5 + rng.bounded(56));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            ++kills;
            // Fetches what the child wrote before it died; without it, late saves would go
            // unchecked and late deletions would look like losses.
            out += child.readAllStandardOutput();

            // "ready a b\nsaved 7\nsav" gives three pieces: index 0 is the ready line, index 1
            // counts, and the last is skipped.
            const QList<QByteArray> lines = out.split('\n');
            // The last piece is either empty or a line cut by the kill; it counts for nothing.
            for (int i = 1; i + 1 < lines.size(); ++i) {
                const QList<QByteArray> parts = lines.at(i).split(' ');
                if (parts.size() != 2)
                    continue;
                if (parts.at(0) == "saved") {
                    expected.insert(QString::fromUtf8(parts.at(1)));
                    ++reportedSaves;
                } else if (parts.at(0) == "deleting") {
                    expected.remove(QString::fromUtf8(parts.at(1)));
                }
            }

            const auto stored = storedLeadIds(storePath);
            QVERIFY2(stored.has_value(),
                     qPrintable(QStringLiteral("store unreadable after kill %1").arg(kills)));
            // Only lead files show in the folder; a temporary file cut by the kill stays hidden.
            const QStringList files = QDir(leadDir).entryList(QDir::Files);
            for (const QString &name : files)
                QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+\\.xml$")).match(name).hasMatch(),
                         qPrintable(name));
            // Checks each file found, including those whose save was cut short before it could be
            // reported.
            for (const QString &name : files) {
                QString error;
                QVERIFY2(!StorageController::readLeadFile(QDir(leadDir).filePath(name), &error).isNull(),
                         qPrintable(name + QStringLiteral(": ") + error));
            }
            // Checks one direction only: further leads may exist, because a kill can fall between
            // a finished save and its report.
            for (const QString &id : std::as_const(expected)) {
                QVERIFY2(files.contains(id + QStringLiteral(".xml")),
                         qPrintable(QStringLiteral("lead file lost: ") + id));
                QVERIFY2(stored->contains(id), qPrintable(QStringLiteral("lead reference lost: ") + id));
            }
        }
        QVERIFY(kills >= 50);
        // The loop must actually have saved something for the checks to mean anything.
        QVERIFY(reportedSaves > 0);
        qInfo("kills: %d, reported saves: %d, leads kept: %lld", kills, reportedSaves,
              qlonglong(expected.size()));
    }
};

int main(int argc, char **argv)
{
    // Must come before qExec, which would take "--child" for an argument of its own.
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestLeadCrash t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_leadcrash.moc"
