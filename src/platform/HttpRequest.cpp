#include "platform/HttpRequest.h"

#include "platform/Runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {
QByteArray quoted(const QString &s)
{
    QByteArray b = s.toUtf8();
    b.replace('\\', "\\\\");
    b.replace('"', "\\\"");
    b.replace('\r', ' ');
    b.replace('\n', ' ');
    return '"' + b + '"';
}
} // namespace

HttpRequest::HttpRequest(Kind kind, const QUrl &url, QObject *parent)
    : QObject(parent), m_kind(kind), m_url(url)
{
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &HttpRequest::onStalled);
}

HttpRequest::~HttpRequest()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

HttpRequest *HttpRequest::get(const QString &url, const HttpParams &query, QObject *parent)
{
    return new HttpRequest(Kind::Get, Http::urlWithQuery(url, query), parent);
}

HttpRequest *HttpRequest::postForm(const QString &url, const HttpParams &form, QObject *parent)
{
    auto *r = new HttpRequest(Kind::PostForm, QUrl(url), parent);
    r->m_formBody = Http::formEncode(form);
    return r;
}

HttpRequest *HttpRequest::postMultipart(const QString &url, const HttpParams &form, const FilePart &file,
                                        QObject *parent)
{
    auto *r = new HttpRequest(Kind::PostMultipart, QUrl(url), parent);
    r->m_multipartForm = form;
    r->m_file = file;
    return r;
}

HttpRequest *HttpRequest::download(const QString &url, const QString &targetPath, QObject *parent)
{
    auto *r = new HttpRequest(Kind::Download, QUrl(url), parent);
    r->m_targetPath = targetPath;
    return r;
}

void HttpRequest::start()
{
    if (m_started)
        return;
    m_started = true;
    QNetworkAccessManager *nam = Http::getInstance().manager();
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    switch (m_kind) {
    case Kind::Get:
        m_reply = nam->get(request);
        break;
    case Kind::Download: {
        QDir().mkpath(QFileInfo(m_targetPath).absolutePath());
        m_target = std::make_unique<QSaveFile>(m_targetPath);
        if (!m_target->open(QIODevice::WriteOnly)) {
            const QString why = m_target->errorString();
            QTimer::singleShot(0, this, [this, why] { fail(QStringLiteral("cannot write file: ") + why); });
            return;
        }
        m_reply = nam->get(request);
        break;
    }
    case Kind::PostForm:
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        m_reply = nam->post(request, m_formBody);
        break;
    case Kind::PostMultipart: {
        auto *file = new QFile(m_file.filePath);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            QTimer::singleShot(0, this, [this] { fail(QStringLiteral("file not found")); });
            return;
        }
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        file->setParent(multi);
        for (const auto &p : std::as_const(m_multipartForm)) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArrayLiteral("form-data; name=") + quoted(p.first));
            part.setBody(p.second.toUtf8());
            multi->append(part);
        }
        QHttpPart filePart;
        filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArrayLiteral("form-data; name=") + quoted(m_file.fieldName) +
                               QByteArrayLiteral("; filename=") + quoted(m_file.fileName));
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, m_file.contentType);
        filePart.setBodyDevice(file);
        multi->append(filePart);
        m_reply = nam->post(request, multi);
        multi->setParent(m_reply);
        break;
    }
    }

    connect(m_reply, &QNetworkReply::readyRead, this, &HttpRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpRequest::touch);
    if (m_kind == Kind::PostForm || m_kind == Kind::PostMultipart)
        connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpRequest::onProgress);
    else
        connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpRequest::onProgress);
    if (m_kind == Kind::PostForm || m_kind == Kind::PostMultipart)
        connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpRequest::touch);
    else
        connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpRequest::touch);
    connect(m_reply, &QNetworkReply::finished, this, &HttpRequest::onFinished);
    touch();
}

void HttpRequest::abort()
{
    if (m_done)
        return;
    m_aborted = true;
    if (m_reply)
        m_reply->abort();
    else
        fail(QStringLiteral("aborted"));
}

void HttpRequest::touch()
{
    if (!m_done)
        m_stallTimer.start(Http::getInstance().stallTimeoutMs());
}

void HttpRequest::onProgress(qint64 done, qint64 total)
{
    touch();
    // Progress is only shown; while the stage stands still there is no one to show it to.
    if (!m_done && Runtime::getInstance().isActive())
        emit progress(done, total);
}

void HttpRequest::onReadyRead()
{
    touch();
    if (!m_reply)
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    if (m_kind == Kind::Download) {
        if (m_target && m_target->write(chunk) != chunk.size()) {
            m_error = QStringLiteral("cannot write file: ") + m_target->errorString();
            m_reply->abort();
        }
    } else {
        m_body.append(chunk);
    }
}

void HttpRequest::onStalled()
{
    if (m_done || !m_reply)
        return;
    m_stalled = true;
    m_reply->abort();
}

void HttpRequest::onFinished()
{
    if (m_done || !m_reply)
        return;
    onReadyRead();
    m_stallTimer.stop();
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (m_stalled)
        return fail(STALLED_TEXT.arg(Http::getInstance().stallTimeoutMs() / 1000.0));
    if (!m_error.isEmpty())
        return fail(m_error);
    if (m_aborted)
        return fail(QStringLiteral("aborted"));
    if (m_reply->error() != QNetworkReply::NoError)
        return fail(Http::describeError(m_reply));
    if (m_status >= 400) {
        const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return fail(QStringLiteral("HTTP %1 %2").arg(m_status).arg(reason).trimmed());
    }
    // A compressed body is counted after decompression, so its length cannot be compared.
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && (encoding.isEmpty() || encoding == "identity") &&
        m_received != length.toLongLong())
        return fail(
            QStringLiteral("reply cut short: %1 of %2 bytes").arg(m_received).arg(length.toLongLong()));
    if (m_kind == Kind::Download && m_target && !m_target->commit())
        return fail(QStringLiteral("cannot write file: ") + m_target->errorString());
    succeed();
}

void HttpRequest::fail(const QString &error)
{
    if (m_done)
        return;
    m_done = true;
    m_stallTimer.stop();
    m_error = error;
    if (m_target)
        m_target->cancelWriting();
    m_target.reset();
    // While the stage stands still the result waits; the transfer itself has run to its end.
    Runtime::getInstance().whenActive(this, [this] {
        emit failed(m_error);
        emit finished();
        deleteLater();
    });
}

void HttpRequest::succeed()
{
    m_done = true;
    m_target.reset();
    Runtime::getInstance().whenActive(this, [this] {
        emit succeeded(m_body);
        emit finished();
        deleteLater();
    });
}
