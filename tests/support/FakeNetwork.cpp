/*
 * Replaces the network with scripted replies. createRequest() records each request with its body,
 * asks the handler for a response and returns a FakeReply, which plays that response as the usual
 * chain of reply signals on a later turn of the event loop. A stalled response plays nothing until
 * abort() ends it. parseMultipart() takes a recorded upload apart again so that tests can check
 * its parts.
 */
#include "FakeNetwork.h"

#include <QTimer>

FakeResponse FakeResponse::ok(const QByteArray &body, int status)
{
    FakeResponse r;
    r.body = body;
    r.status = status;
    return r;
}

FakeResponse FakeResponse::fail(QNetworkReply::NetworkError error, const QString &text)
{
    FakeResponse r;
    r.kind = Kind::Error;
    r.error = error;
    r.errorString = text;
    return r;
}

FakeResponse FakeResponse::stall()
{
    FakeResponse r;
    r.kind = Kind::Stall;
    return r;
}

QNetworkReply *FakeNetwork::createRequest(Operation op, const QNetworkRequest &request,
                                          QIODevice *outgoingData)
{
    // The body is read to its end here, so tests look at the record and not at the device.
    FakeRequest record{op, request, outgoingData ? outgoingData->readAll() : QByteArray()};
    requests.append(record);
    FakeResponse response = handler ? handler(record) : FakeResponse::ok("not found", 404);
    return new FakeReply(op, request, record.body.size(), response, this);
}

QMap<QString, MultipartPart> FakeNetwork::parseMultipart(const FakeRequest &request)
{
    QMap<QString, MultipartPart> parts;
    const QByteArray type = request.request.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const qsizetype b = type.indexOf("boundary=");
    if (b < 0)
        return parts;
    QByteArray boundary = type.mid(b + 9);
    // The boundary may be quoted in the header, but stands without quotes in the body.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = request.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes after the delimiter mark the end of the whole body.
        if (request.body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF
        const qsizetype headerEnd = request.body.indexOf("\r\n\r\n", pos);
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and stays out of the part's data.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, headerEnd);
        if (headerEnd < 0 || next < 0)
            break;
        const QByteArray headers = request.body.mid(pos, headerEnd - pos);
        MultipartPart part;
        part.data = request.body.mid(headerEnd + 4, next - headerEnd - 4);
        auto param = [&headers](const QByteArray &key) {
            const qsizetype k = headers.indexOf(key + "=\"");
            if (k < 0)
                return QString();
            const qsizetype start = k + key.size() + 2;
            return QString::fromUtf8(headers.mid(start, headers.indexOf('"', start) - start));
        };
        // The leading space keeps this from matching inside filename="...".
        part.name = param(" name");
        part.fileName = param("filename");
        // A later part with the same name replaces the earlier one.
        parts.insert(part.name, part);
        pos = next + 2;
    }
    return parts;
}

FakeReply::FakeReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, qint64 uploadSize,
                     const FakeResponse &response, QObject *parent)
    : QNetworkReply(parent), m_response(response), m_uploadSize(uploadSize)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // The delay gives the caller time to connect to the signals, and a reply deleted before then
    // drops its timer.
    if (response.kind != FakeResponse::Kind::Stall)
        QTimer::singleShot(0, this, &FakeReply::deliver);
}

void FakeReply::deliver()
{
    // An abort() before the timer fired has already sent the final signals.
    if (m_finished)
        return;
    if (m_uploadSize > 0) {
        // Half, then all: 101 bytes report 50 and then 101.
        emit uploadProgress(m_uploadSize / 2, m_uploadSize);
        emit uploadProgress(m_uploadSize, m_uploadSize);
    }
    if (m_response.kind == FakeResponse::Kind::Error) {
        setError(m_response.error, m_response.errorString);
        // Marked finished before the signals go out, so a slot that calls abort() does not end the
        // reply a second time.
        m_finished = true;
        setFinished(true);
        emit errorOccurred(m_response.error);
        emit finished();
        return;
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_response.status);
    // A response can announce a length that differs from its body; a negative value means the
    // body's real size.
    const qint64 length = m_response.contentLength >= 0 ? m_response.contentLength : m_response.body.size();
    setHeader(QNetworkRequest::ContentLengthHeader, length);
    for (const auto &h : std::as_const(m_response.headers))
        setRawHeader(h.first, h.second);
    // An HTTP error still delivers its headers and body below. Each status from 400 up gets the
    // same error code, so only the status attribute tells them apart.
    if (m_response.status >= 400)
        setError(QNetworkReply::ContentNotFoundError,
                 QStringLiteral("Error transferring %1 - server replied: %2")
                     .arg(url().toString())
                     .arg(m_response.status));
    emit metaDataChanged();
    m_data = m_response.body;
    emit downloadProgress(m_data.size(), length);
    if (!m_data.isEmpty())
        emit readyRead();
    m_finished = true;
    setFinished(true);
    if (m_response.status >= 400)
        emit errorOccurred(error());
    emit finished();
}

// The signals are sent before abort() returns, so the caller's slots run inside this call.
void FakeReply::abort()
{
    if (m_finished)
        return;
    m_finished = true;
    setError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    setFinished(true);
    emit errorOccurred(QNetworkReply::OperationCanceledError);
    emit finished();
}

qint64 FakeReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin(maxSize, qint64(m_data.size() - m_pos));
    // 0 says that nothing can be read yet, -1 that the reply is over and nothing more will come.
    if (n <= 0)
        return m_finished ? -1 : 0;
    memcpy(data, m_data.constData() + m_pos, size_t(n));
    m_pos += n;
    return n;
}
