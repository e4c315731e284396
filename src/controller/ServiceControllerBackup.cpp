// The support backup: every lead and image file and the log file, one upload each, under one backup id.
#include "controller/ServiceController.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "platform/DeploymentSettings.h"
#include "platform/HttpRequest.h"
#include "platform/Runtime.h"
#include "utils/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <memory>

namespace {
// Queues the files to save and sends them strictly one at a time. disasterBackup fills
// m_backupList and adds up the sizes, then disasterSendNext uploads the head of the list; its
// success handler removes that entry and calls disasterSendNext again until the list is empty. A
// failure simply does not make that next call, which stops the backup. m_backupId also tells runs
// apart: replies that belong to an earlier backup find another id and do nothing. The device is
// kept awake from before the first upload, and every ending of disasterSendNext sets the idle mode
// back to Normal.
void log(const QString &msg)
{
    Logger::getInstance().log(msg);
}

// Regular files only: no folders, links, sockets or devices.
QFileInfoList regularFiles(const QString &folder)
{
    QFileInfoList out;
    // The listing covers the folder itself and not its subfolders. Hidden files are included, and
    // sorting by name gives a fixed sending order.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries)
        if (info.isFile() && !info.isSymLink())
            out.append(info);
    return out;
}
} // namespace

void ServiceController::disasterBackup()
{
    Model &m = Model::getInstance();
    log(QStringLiteral("DisasterBackup:"));
    // Two backups never share an id, even when started within one millisecond.
    qint64 id = QDateTime::currentMSecsSinceEpoch();
    // With a last id of 1000 and a clock still at 1000, or set back to 900, the new id is 1001.
    // The reply handlers rely on this: under a shared id, an old reply would remove an entry from
    // the new list.
    if (id <= m_lastBackupId)
        id = m_lastBackupId + 1;
    m_lastBackupId = id;
    m_backupId = QString::number(id);
    m_backupTotal = 0;
    m_backupSent = 0;
    // Drops what an unfinished backup left behind. A request of that backup may still be running;
    // its handlers stop at the id comparison.
    m_backupList.clear();

    // A folder that is unset or missing is logged and passed over, and the other sources are still
    // backed up. The size stays 0 until the loop below measures it.
    auto addFolder = [this](const QString &folder, const QString &what, const QString &none) {
        if (folder.isEmpty() || !QDir(folder).exists()) {
            log(none);
            return;
        }
        const QFileInfoList files = regularFiles(folder);
        log(what + QString::number(files.size()));
        for (const QFileInfo &info : files)
            m_backupList.append({info.absoluteFilePath(), info.fileName(), 0});
    };
    addFolder(m.leadDirectory, QStringLiteral("DisasterBackup: lead directory files:"),
              QStringLiteral("DisasterBackup: No lead directory"));
    addFolder(m.imageDirectory, QStringLiteral("DisasterBackup: image directory files:"),
              QStringLiteral("DisasterBackup: No image directory"));
    const QString logFile = Logger::getInstance().file;
    if (!logFile.isEmpty() && QFileInfo(logFile).isFile())
        m_backupList.append({QFileInfo(logFile).absoluteFilePath(), QFileInfo(logFile).fileName(), 0});

    log(QStringLiteral("DisasterBackup: backupFileList..."));
    // The loop takes references because it writes each size back into the list. The total is the
    // divisor of the percentage shown during the upload.
    for (BackupFile &file : m_backupList) {
        log(QStringLiteral("DisasterBackup: ") + file.name);
        file.size = QFileInfo(file.path).size();
        m_backupTotal += file.size;
    }

    // Must come before the first send: disasterSendNext takes an empty list for a finished backup
    // and would report success.
    if (m_backupList.isEmpty()) {
        log(QStringLiteral("DisasterBackup: no files!"));
        if (m_popup)
            m_popup->showMsgConfirm(QStringLiteral("Backup"), QStringLiteral("no files to backup!"));
        return;
    }
    Runtime::getInstance().setIdleMode(Runtime::IdleMode::KeepAwake);
    if (m_popup)
        m_popup->showMsg(QStringLiteral("Uploading Backup..."));
    disasterSendNext();
}

void ServiceController::disasterSendNext()
{
    Model &m = Model::getInstance();
    if (m_backupList.isEmpty()) {
        log(QStringLiteral("DisasterBackup: done"));
        if (m_popup)
            m_popup->showMsgConfirm(QStringLiteral("Backup"), QStringLiteral("Backup done."));
        Runtime::getInstance().setIdleMode(Runtime::IdleMode::Normal);
        return;
    }
    // The entry stays at the head of the list while it is being sent and leaves it only in the
    // success handler.
    const BackupFile file = m_backupList.first();
    auto fileNotFound = [this] {
        log(QStringLiteral("DisasterBackup: file not found"));
        if (m_popup)
            m_popup->showError(QStringLiteral("Error"), QStringLiteral("file not found"));
        Runtime::getInstance().setIdleMode(Runtime::IdleMode::Normal);
    };
    const QFileInfo info(file.path);
    // A file may have disappeared since the list was made. That ends the whole backup; the entry
    // is not skipped.
    if (!info.isFile()) {
        fileNotFound();
        return;
    }

    // A copy taken now is what is sent: the log file grows while the backup runs.
    auto snapshot = std::make_unique<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("boothwise-backup-XXXXXX")));
    QFile source(file.path);
    if (!source.open(QIODevice::ReadOnly)) {
        fileNotFound();
        return;
    }
    const QByteArray bytes = source.readAll();
    source.close();
    // A short write shows in the byte count, and the flush brings out errors, such as a full disk,
    // that buffering would otherwise hide until later.
    if (!snapshot->open() || snapshot->write(bytes) != bytes.size() || !snapshot->flush()) {
        log(QStringLiteral("DisasterBackup: disasterUploadIOError: cannot take a copy of ") + file.name +
            QStringLiteral(": ") + snapshot->errorString());
        showError(m.text(QStringLiteral("connectionError")) + QStringLiteral(" (fileIOError)"));
        Runtime::getInstance().setIdleMode(Runtime::IdleMode::Normal);
        return;
    }
    // Closing a QTemporaryFile keeps it on disk; it is deleted when the object is destroyed.
    snapshot->close();
    log(QStringLiteral("DisasterBackup: uploadFile url:") + file.name + QStringLiteral(" size:") +
        QString::number(bytes.size()));

    const QString editor = m.users->inRange(m.userSelected)
                               ? Xml::attr(m.users->at(m.userSelected).node(), "username")
                               : QStringLiteral("");
    const HttpParams form{{QStringLiteral("backup_id"), m_backupId},
                          {QStringLiteral("customer"), m.customer},
                          {QStringLiteral("user"), m.user},
                          {QStringLiteral("editor"), editor}};
    // The file part pairs the snapshot's path with the original name, since the snapshot's own
    // name is partly random.
    HttpRequest *request = HttpRequest::postMultipart(
        DeploymentSettings::getInstance().bootstrapServer().trimmed() + BACKUP_PATH, form,
        {snapshot->fileName(), file.name});
    // Ownership passes from the unique_ptr to the request. Otherwise the snapshot would be deleted
    // as soon as this method returns, while the upload still needs it.
    snapshot.release()->setParent(request); // removed with the request
    const QString backupId = m_backupId;
    const qint64 snapshotSize = bytes.size();
    connect(request, &HttpRequest::progress, this, [this, backupId, snapshotSize](qint64 done, qint64 total) {
        // The total is 0 when every file is empty, and the division below must not run then.
        if (backupId != m_backupId || m_backupTotal <= 0 || !m_popup)
            return;
        // The request also carries the form variables; the file's share of it is counted.
        const double fileDone = total > 0 ? double(snapshotSize) * double(done) / double(total) : 0.0;
        // With a total of 1000 bytes, 400 already sent, a 200 byte snapshot and 150 of 300 request
        // bytes done, fileDone is 100 and the popup shows 50%. The cap at 1.0 is for a file that
        // has grown since its size was taken.
        const double share = qMin(1.0, (double(m_backupSent) + fileDone) / double(m_backupTotal));
        m_popup->showNums(QString::number(qRound(share * 100.0)) + u'%');
    });
    connect(request, &HttpRequest::succeeded, this, [this, backupId, request](const QByteArray &body) {
        if (backupId != m_backupId)
            return;
        QString error;
        // A reply counts as confirmation once it parses as XML; its content is not examined.
        if (XmlElement::parse(body, &error).isNull()) {
            log(QStringLiteral("DisasterBackup: disasterUploadIOError: the reply is no XML document: ") +
                error + QStringLiteral(" url:") + request->loggableUrl());
            showError(Model::getInstance().text(QStringLiteral("connectionError")) +
                      QStringLiteral(" (fileIOError)"));
            Runtime::getInstance().setIdleMode(Runtime::IdleMode::Normal);
            return;
        }
        log(QStringLiteral("DisasterBackup: disasterUploadComplete"));
        if (!m_backupList.isEmpty()) {
            // Adds the size measured at the start, not the snapshot's, so that the sum reaches
            // m_backupTotal exactly after the last file.
            m_backupSent += m_backupList.first().size;
            m_backupList.removeFirst();
        }
        disasterSendNext();
    });
    connect(request, &HttpRequest::failed, this, [this, backupId, request](const QString &error) {
        if (backupId != m_backupId)
            return;
        log(QStringLiteral("DisasterBackup: disasterUploadIOError: ") + error + QStringLiteral(" url:") +
            request->loggableUrl());
        showError(Model::getInstance().text(QStringLiteral("connectionError")) +
                  QStringLiteral(" (fileIOError)"));
        Runtime::getInstance().setIdleMode(Runtime::IdleMode::Normal);
    });
    // Started after the handlers are connected, so that none of its signals is missed.
    request->start();
}
