/*
 * Posts a copy of the log file to the bootstrap server whenever the logger asks for an upload,
 * after writing a line with customer, user and system details to the log. Problems found before
 * the request is built are shown in the popup and end the upload there, so a started request has a
 * complete copy behind it. From then on the request's signals drive the popup, which the callbacks
 * hold through a guarded pointer and skip once it is gone.
 */
#include "controller/LogUploader.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "platform/DeploymentSettings.h"
#include "platform/HttpRequest.h"
#include "platform/Runtime.h"
#include "utils/Logger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <memory>

namespace {
void log(const QString &line)
{
    Logger::getInstance().log(line);
}
} // namespace

LogUploader::LogUploader(QObject *parent) : QObject(parent)
{
    connect(&Logger::getInstance(), &Logger::uploadRequested, this, &LogUploader::upload);
}

LogUploader::~LogUploader()
{
    // The popup goes with its uploader, while the application still exists.
    delete m_popup.data();
}

ServicePopup *LogUploader::uploadPopup() const
{
    return m_popup.data();
}

void LogUploader::upload()
{
    Model &model = Model::getInstance();
    // With no valid selection the editor name stays empty instead of being read from a user that
    // does not exist.
    const QString editor = model.users->inRange(model.userSelected)
                               ? Xml::attr(model.users->at(model.userSelected).node(), "username")
                               : QString();
    log(QStringLiteral("Upload Logfile. Customer:") + model.customer + QStringLiteral(" User:") + model.user +
        QStringLiteral(" Editor:") + editor + QStringLiteral(" Device:") +
        (model.deviceId.isNull() ? QStringLiteral("null") : model.deviceId) + QStringLiteral(" OS:") +
        Runtime::osText() + QStringLiteral(" Runtime:") + Runtime::runtimeText());

    // The previous upload's popup is off the screen by now (it is modal until its OK is pressed).
    if (m_popup)
        m_popup->deleteLater();
    m_popup = new ServicePopup(); // owned here until the next upload
    // The callbacks capture this copy and not m_popup, so a late signal from an earlier upload
    // reaches its own popup or nothing, but not the popup of a newer upload.
    QPointer<ServicePopup> popup = m_popup;
    auto showFailure = [popup] {
        if (popup)
            popup->showError(Model::getInstance().text(QStringLiteral("error")),
                             Model::getInstance().text(QStringLiteral("connectionError")) +
                                 QStringLiteral(" (fileIOError)"));
    };

    QString base = DeploymentSettings::getInstance().bootstrapServer();
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty()) {
        log(QStringLiteral("Logger: upload: no bootstrap server address is configured"));
        showFailure();
        return;
    }
    // Logging goes on during the upload, so the request sends a copy taken now.
    auto snapshot = std::make_unique<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("boothwise-log-XXXXXX")));
    QFile source(Logger::getInstance().file);
    bool copied = false;
    if (source.open(QIODevice::ReadOnly) && snapshot->open()) {
        const QByteArray bytes = source.readAll();
        // A short or failed write makes the counts differ. The flush matters because the request
        // is given the file's name and not this object, so bytes still in the buffer would be
        // missing from the upload.
        copied = snapshot->write(bytes) == bytes.size() && snapshot->flush();
        // Closing leaves the file on disk; QTemporaryFile removes it when the object is destroyed.
        snapshot->close();
    }
    if (!copied) {
        log(QStringLiteral("Logger: upload: the log file cannot be read"));
        if (popup)
            popup->showError(model.text(QStringLiteral("error")), QStringLiteral("file not found"));
        return;
    }

    HttpRequest *request = HttpRequest::postMultipart(
        base + UPLOAD_PATH,
        {{QStringLiteral("customer"), model.customer}, {QStringLiteral("user"), model.user}},
        {snapshot->fileName(), Logger::FILE_NAME});
    // Without release() the unique_ptr would delete the temporary file as soon as upload()
    // returns, while the request may still need it.
    snapshot.release()->setParent(request); // removed with the request
    connect(request, &HttpRequest::progress, this, [popup](qint64 sent, qint64 total) {
        if (popup && total > 0)
            popup->showNums(QString::number(qRound(100.0 * double(sent) / double(total))) + u'%');
    });
    // A completed transfer is not yet a success: a body that does not parse as XML is reported
    // like a connection failure.
    connect(request, &HttpRequest::succeeded, this, [popup, showFailure](const QByteArray &reply) {
        if (XmlElement::parse(reply).isNull()) {
            log(QStringLiteral("Logger: upload: the reply is no XML document"));
            showFailure();
            return;
        }
        if (popup)
            popup->showMsgConfirm(Model::getInstance().text(QStringLiteral("sendLogPopupHeadlineDone")),
                                  Model::getInstance().text(QStringLiteral("sendLogPopupSublineDone")));
    });
    // Capturing `request` as a plain pointer works because it is the sender of this signal and so
    // exists while the handler runs.
    connect(request, &HttpRequest::failed, this, [showFailure, request](const QString &error) {
        log(QStringLiteral("Logger: uploadError: ") + error + QStringLiteral(" url:") +
            request->loggableUrl());
        showFailure();
    });
    if (popup)
        popup->showMsg(model.text(QStringLiteral("sendLogPopupHeadline")));
    // Started last, once all handlers are connected, so that no signal can be missed.
    request->start();
}
