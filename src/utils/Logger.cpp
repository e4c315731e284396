#include "utils/Logger.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "platform/AtomicFile.h"
#include "platform/DeploymentSettings.h"
#include "platform/HttpRequest.h"
#include "platform/Runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
thread_local bool t_inLog = false;
}

Logger &Logger::getInstance()
{
    static Logger instance;
    return instance;
}

// The last popup is left to the end of the process: widgets must not be deleted after the application.
Logger::~Logger() = default;

ServicePopup *Logger::uploadPopup() const
{
    return m_popup.data();
}

void Logger::init()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    file = QDir(dir).filePath(FILE_NAME);
}

QString Logger::formatLine(const QString &version, const QDateTime &now, const QString &msg)
{
    const QLocale c = QLocale::c();
    const int offset = now.offsetFromUtc() / 60;
    const int absOffset = qAbs(offset);
    const QString zone = QStringLiteral("GMT%1%2%3")
                             .arg(QChar(offset < 0 ? u'-' : u'+'))
                             .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
                             .arg(absOffset % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("Boothwise ") + version + u'\t' +
           c.toString(now.date(), QStringLiteral("ddd MMM d yyyy")) + u' ' +
           c.toString(now.time(), QStringLiteral("HH:mm:ss")) + u' ' + zone + u'\t' + msg + u'\n';
}

QString Logger::lastCharacters(const QString &text, qsizetype keep)
{
    // Nothing to keep: the surrogate check below would look past the end.
    if (keep <= 0)
        return QStringLiteral("");
    if (text.size() <= keep)
        return text;
    qsizetype start = text.size() - keep;
    if (text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
        ++start;
    return text.mid(start);
}

void Logger::log(const QString &msg)
{
    if (t_inLog)
        return;
    t_inLog = true;
    {
        const QString version = Model::getInstance().appVersion;
        QMutexLocker lock(&m_mutex);
        if (file.isEmpty())
            init();
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            f.write(formatLine(version, QDateTime::currentDateTime(), msg).toUtf8());
            f.close();
            cutIfTooLarge();
        }
    }
    t_inLog = false;
}

void Logger::cutIfTooLarge()
{
    if (QFileInfo(file).size() <= MAX_BYTES)
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QString kept = lastCharacters(QString::fromUtf8(in.readAll()), KEEP_CHARS);
    in.close();
    AtomicFile::write(file, kept.toUtf8());
}

void Logger::upload()
{
    Model &model = Model::getInstance();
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
    QFile source(file);
    bool copied = false;
    if (source.open(QIODevice::ReadOnly) && snapshot->open()) {
        const QByteArray bytes = source.readAll();
        copied = snapshot->write(bytes) == bytes.size() && snapshot->flush();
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
        {snapshot->fileName(), FILE_NAME});
    snapshot.release()->setParent(request); // removed with the request
    connect(request, &HttpRequest::progress, this, [popup](qint64 sent, qint64 total) {
        if (popup && total > 0)
            popup->showNums(QString::number(qRound(100.0 * double(sent) / double(total))) + u'%');
    });
    connect(request, &HttpRequest::succeeded, this, [this, popup, showFailure](const QByteArray &reply) {
        if (XmlElement::parse(reply).isNull()) {
            log(QStringLiteral("Logger: upload: the reply is no XML document"));
            showFailure();
            return;
        }
        if (popup)
            popup->showMsgConfirm(Model::getInstance().text(QStringLiteral("sendLogPopupHeadlineDone")),
                                  Model::getInstance().text(QStringLiteral("sendLogPopupSublineDone")));
    });
    connect(request, &HttpRequest::failed, this, [this, showFailure, request](const QString &error) {
        log(QStringLiteral("Logger: uploadError: ") + error + QStringLiteral(" url:") +
            request->loggableUrl());
        showFailure();
    });
    if (popup)
        popup->showMsg(model.text(QStringLiteral("sendLogPopupHeadline")));
    request->start();
}
