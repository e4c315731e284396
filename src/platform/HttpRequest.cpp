/*
 * Carries one transfer from start() to a single result. Body bytes pass from the reply through
 * readBody() into memory, or for downloads into a file writer that asks for more when it has
 * drained. While the reply runs, a stall, an abort or a write error is noted in a member and the
 * reply is aborted, so that onFinished() reports the cause. A download then also waits for
 * onWriterFinished(). The ends meet in fail() and succeed(), where m_done keeps a second result
 * from following the first.
 */
#include "platform/HttpRequest.h"

#include "platform/Runtime.h"
#include "platform/StreamingFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace {
// A download holds at most this much in the reply while the file writer catches up; beyond it the network
// manager stops reading the socket.
constexpr qint64 READ_BUFFER_BYTES = 4 * 1024 * 1024;

// Backslashes are doubled first; done later, that would also double the ones put before quotes.
// For example, a"b becomes "a\"b". Line breaks turn into spaces, since a raw one would end the
// header line in the middle of the name.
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
        // Disconnected first, because abort() emits finished() during the call and would run
        // onFinished() on an object being destroyed.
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

HttpRequest *HttpRequest::downloadPart(const QString &url, const QString &partPath, QObject *parent)
{
    auto *r = new HttpRequest(Kind::DownloadPart, QUrl(url), parent);
    r->m_targetPath = partPath;
    return r;
}

void HttpRequest::start()
{
    if (m_started)
        return;
    m_started = true;
    QNetworkAccessManager *nam = Http::getInstance().manager();
    QNetworkRequest request(m_url);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    switch (m_kind) {
    case Kind::Get:
        m_reply = nam->get(request);
        break;
    case Kind::Download:
    case Kind::DownloadPart: {
        const QFileInfo target(m_targetPath);
        QDir().mkpath(target.absolutePath());
        // A whole download goes to a hidden name beside its target first (the pattern of AtomicFile's
        // temporary files, so a crash leftover is swept by removeLeftovers()).
        const QString path = m_kind == Kind::DownloadPart
                                 ? m_targetPath
                                 : target.dir().filePath(QStringLiteral(".~") + target.fileName() +
                                                         QStringLiteral(".tmp-download"));
        m_writer = new StreamingFileWriter(path, this);
        // Only the first cause is kept. The text is stored before the abort, so onFinished() finds
        // it and reports it instead of the cancelled transfer.
        connect(m_writer, &StreamingFileWriter::writeFailed, this, [this](const QString &why) {
            if (m_done || !m_error.isEmpty())
                return;
            m_error = QStringLiteral("cannot write file: ") + why;
            if (m_reply)
                m_reply->abort();
        });
        // Bytes left in the reply while the writer was behind may bring no further readyRead(), so
        // reading resumes from here. The stall timer restarts too, since the pause came from the
        // disk and not from the network.
        connect(m_writer, &StreamingFileWriter::drained, this, [this] {
            touch();
            readBody(false);
        });
        connect(m_writer, &StreamingFileWriter::finished, this, &HttpRequest::onWriterFinished);
        m_reply = nam->get(request);
        m_reply->setReadBufferSize(READ_BUFFER_BYTES);
        break;
    }
    case Kind::PostForm:
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        m_reply = nam->post(request, m_formBody);
        break;
    case Kind::PostMultipart: {
        std::unique_ptr<QFile> file;
        // The test is for null, not for empty: an empty array that is not null is sent as a file
        // of zero bytes.
        if (m_file.data.isNull()) {
            file = std::make_unique<QFile>(m_file.filePath);
            if (!file->open(QIODevice::ReadOnly)) {
                // Reported from the event loop, so the failure never arrives inside start(). No
                // reply exists in this case; if abort() comes first, its failure stands and this
                // one is ignored.
                QTimer::singleShot(0, this, [this] { fail(QStringLiteral("file not found")); });
                return;
            }
        }
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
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
        if (file) {
            // The device is read while the upload runs, so the file must live as long as the
            // reply. The multipart object takes it over here and is itself given to the reply
            // after the post.
            filePart.setBodyDevice(file.get());
            file.release()->setParent(multi);
        } else {
            filePart.setBody(m_file.data);
        }
        multi->append(filePart);
        m_reply = nam->post(request, multi);
        multi->setParent(m_reply);
        break;
    }
    }

    connect(m_reply, &QNetworkReply::readyRead, this, &HttpRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpRequest::touch);
    // Progress follows the direction that carries the payload: sent bytes for a POST, received
    // bytes for a GET. The opposite direction only restarts the stall timer, so a short answer to
    // an upload does not disturb the figures shown.
    if (m_kind == Kind::PostForm || m_kind == Kind::PostMultipart)
        connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpRequest::onProgress);
    else
        connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpRequest::onProgress);
    if (m_kind == Kind::PostForm || m_kind == Kind::PostMultipart)
        connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpRequest::touch);
    else
        connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpRequest::touch);
    connect(m_reply, &QNetworkReply::finished, this, &HttpRequest::onFinished);
    // A new connection: its socket exists now, before the request's body is written.
    connect(m_reply, &QNetworkReply::socketStartedConnecting, this, [] { Http::setLowDelayOnTcpSockets(); });
    touch();
}

// A running reply is aborted and onFinished() reports it. Otherwise no finished() is still to
// come, because the request was not started, its file did not open, or the reply has ended and the
// writer is still busy; the failure is then raised directly.
void HttpRequest::abort()
{
    if (m_done)
        return;
    m_aborted = true;
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
    else
        fail(QStringLiteral("aborted"));
}

// Called on each sign of movement; the timer starts again from the full timeout. Once the result
// is settled it is left alone.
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
    readBody(false);
}

// With all set, the writer's backlog is ignored and the reply is emptied. Otherwise reading stops
// while the writer lags, and its drained signal continues it. The received count is kept on both
// paths for the length check in onFinished().
void HttpRequest::readBody(bool all)
{
    if (!m_reply || m_done)
        return;
    if (!isDownload()) {
        const QByteArray chunk = m_reply->readAll();
        m_received += chunk.size();
        m_body.append(chunk);
        return;
    }
    // The writer digests and writes on its own thread; while it lags behind, the bytes wait in the reply
    // (and, once its buffer is full, in the socket), so memory stays bounded. At the end everything is read.
    while (m_writer && (all || !m_writer->isBacklogged())) {
        const QByteArray chunk = m_reply->readAll();
        if (chunk.isEmpty())
            break;
        m_received += chunk.size();
        m_writer->append(chunk);
    }
}

void HttpRequest::onStalled()
{
    if (m_done || !m_reply)
        return;
    // Set before the abort, because onFinished() runs within that call and looks at the flag.
    m_stalled = true;
    m_reply->abort();
}

void HttpRequest::onFinished()
{
    if (m_done || !m_reply)
        return;
    touch();
    // The remainder is read even when the request failed, so body() can still give the text of a
    // server's error page.
    readBody(true);
    m_stallTimer.stop();
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    // The request's own causes are tested before the reply's error, because each of them aborted
    // the reply and would otherwise show up as a plain cancellation.
    if (m_stalled)
        return fail(STALLED_TEXT.arg(Http::getInstance().stallTimeoutMs() / 1000.0));
    if (!m_error.isEmpty())
        return fail(m_error);
    if (m_aborted)
        return fail(QStringLiteral("aborted"));
    if (m_reply->error() != QNetworkReply::NoError)
        return fail(Http::describeError(m_reply));
    // Qt itself reports most of these statuses as a reply error, handled above; this catches a
    // reply that has the status but no error. Trimming removes the space left by an empty reason
    // phrase.
    if (m_status >= 400) {
        const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return fail(QStringLiteral("HTTP %1 %2").arg(m_status).arg(reason).trimmed());
    }
    // A compressed body is counted after decompression, so its length cannot be compared.
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A reply without a Content-Length passes unchecked. With 100 announced and 60 received, the
    // request fails.
    if (length.isValid() && (encoding.isEmpty() || encoding == "identity") &&
        m_received != length.toLongLong())
        return fail(
            QStringLiteral("reply cut short: %1 of %2 bytes").arg(m_received).arg(length.toLongLong()));
    if (m_writer) {
        // The body is all there; onWriterFinished() goes on once the writer has caught up.
        m_bodySize = m_received;
        // A whole download names the target to be replaced, while a part passes an empty path and
        // stays where it was written.
        m_writer->finish(m_kind == Kind::Download ? m_targetPath : QString());
        emit bodyReceived();
        return;
    }
    succeed();
}

// Last step of a download. An abort noted in the meantime still wins over a good write, and the
// size the writer reports must equal the bytes read from the reply, so a partly written file does
// not count as success.
void HttpRequest::onWriterFinished(bool ok, const QString &md5, qint64 size, const QString &error)
{
    if (m_done)
        return;
    if (!ok)
        return fail(QStringLiteral("cannot write file: ") + error);
    if (m_aborted)
        return fail(QStringLiteral("aborted"));
    if (size != m_bodySize)
        return fail(QStringLiteral("cannot write file: %1 of %2 bytes written").arg(size).arg(m_bodySize));
    m_digest = md5;
    succeed();
}

// The request is settled at once, even if the signals have to wait for the stage, so later events
// cannot change the outcome. The unfinished file is discarded without that wait.
void HttpRequest::fail(const QString &error)
{
    if (m_done)
        return;
    m_done = true;
    m_stallTimer.stop();
    m_error = error;
    if (m_writer)
        m_writer->discard();
    // While the stage stands still the result waits; the transfer itself has run to its end.
    Runtime::getInstance().whenActive(this, [this] {
        emit failed(m_error);
        emit finished();
        deleteLater();
    });
}

// Both callers return early once m_done is set, so it is not tested here. For a download m_body is
// empty, since its bytes went to the writer. Deletion is requested after the last signal, which
// leaves the getters usable in the directly connected slots.
void HttpRequest::succeed()
{
    m_done = true;
    Runtime::getInstance().whenActive(this, [this] {
        emit succeeded(m_body);
        emit finished();
        deleteLater();
    });
}
