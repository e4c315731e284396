#pragma once

#include "platform/Http.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkReply;
class StreamingFileWriter;

// One HTTP request through Http's manager. Make it with a factory, connect its signals, call start().
// Results arrive as signals on the event thread: progress() any number of times, then exactly one of
// succeeded() or failed(), then finished(); after that the object deletes itself (deleteLater).
// While the stage is inactive (Runtime) the transfer goes on, progress() is not sent, and the result waits
// for the next activate.
// A request fails when:
//  - the transfer fails (error texts never hold the URL's query),
//  - the server answers with HTTP status 400 or above,
//  - the body ends short of its Content-Length,
//  - no byte moves for Http::stallTimeoutMs() (the text then says "stalled").
// TLS certificates are always verified: SSL errors fail the request.
class HttpRequest : public QObject
{
    Q_OBJECT
public:
    // The file of a multipart upload; the server reads it from the part `fieldName`.
    struct FilePart
    {
        QString filePath;
        QString fileName;
        QString fieldName = QStringLiteral("Filedata");
        QByteArray contentType = QByteArrayLiteral("application/octet-stream");
        // When not null, these bytes are sent and `filePath` is not read.
        QByteArray data = QByteArray();
    };

    // GET `url` with `query` appended (Http::urlWithQuery).
    static HttpRequest *get(const QString &url, const HttpParams &query = {}, QObject *parent = nullptr);
    // POST of `form` as application/x-www-form-urlencoded (Http::formEncode).
    static HttpRequest *postForm(const QString &url, const HttpParams &form, QObject *parent = nullptr);
    // multipart/form-data POST: the text variables of `form`, then the file. progress() reports bytes sent.
    static HttpRequest *postMultipart(const QString &url, const HttpParams &form, const FilePart &file,
                                      QObject *parent = nullptr);
    // GET whose body goes into `targetPath` (parent folders made); the file is replaced, durably, only when
    // the whole body arrived, otherwise the old file stays. succeeded() then carries an empty body.
    static HttpRequest *download(const QString &url, const QString &targetPath, QObject *parent = nullptr);
    // GET whose body streams into `partPath`, which is left there, not yet synced, for the caller to check
    // (bodyDigest()) and to put in place (DurableCommit); on failure it is removed. succeeded() carries an
    // empty body.
    static HttpRequest *downloadPart(const QString &url, const QString &partPath, QObject *parent = nullptr);

    ~HttpRequest() override;

    void start();
    // Stops the request; failed("aborted") follows.
    void abort();

    QUrl url() const { return m_url; }
    QString loggableUrl() const { return Http::loggableUrl(m_url); }
    // After finished(): the HTTP status (0 when none came), the body read, the failure text.
    int httpStatus() const { return m_status; }
    QByteArray body() const { return m_body; }
    QString errorText() const { return m_error; }
    bool isFinished() const { return m_done; }
    // A download's body: its size (after bodyReceived()) and its MD5 in lower-case hex, worked out off the
    // event thread while it arrived (after succeeded()).
    qint64 bodySize() const { return m_bodySize; }
    QString bodyDigest() const { return m_digest; }

    static inline const QString STALLED_TEXT = QStringLiteral("stalled: no data moved for %1 seconds");

signals:
    void progress(qint64 bytesDone, qint64 bytesTotal);
    // A download's whole body has arrived and passed the checks above (bodySize() holds its length); the
    // network is free for the next request while the file is still being written. succeeded() or
    // failed() follows once it is.
    void bodyReceived();
    void succeeded(const QByteArray &body);
    void failed(const QString &error);
    void finished();

private:
    enum class Kind
    {
        Get,
        PostForm,
        PostMultipart,
        Download,
        DownloadPart
    };
    HttpRequest(Kind kind, const QUrl &url, QObject *parent);

    void onReadyRead();
    void onProgress(qint64 done, qint64 total);
    void onFinished();
    void onStalled();
    void onWriterFinished(bool ok, const QString &md5, qint64 size, const QString &error);
    void fail(const QString &error);
    void succeed();
    void touch();
    bool isDownload() const { return m_kind == Kind::Download || m_kind == Kind::DownloadPart; }
    void readBody(bool all);

    Kind m_kind;
    QUrl m_url;
    QByteArray m_formBody;
    FilePart m_file;
    HttpParams m_multipartForm;
    QString m_targetPath;
    QPointer<StreamingFileWriter> m_writer;
    QString m_digest;
    qint64 m_bodySize = 0;
    QPointer<QNetworkReply> m_reply;
    QTimer m_stallTimer;
    QByteArray m_body;
    qint64 m_received = 0;
    QString m_error;
    int m_status = 0;
    bool m_stalled = false;
    bool m_aborted = false;
    bool m_done = false;
    bool m_started = false;
};
