#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <functional>

// A network for unit tests: every request is answered by a handler, with a canned reply, an error, a
// body cut short of its Content-Length, or a stall (no byte ever moves). Requests are recorded.
struct FakeResponse
{
    enum class Kind
    {
        Reply,
        Error,
        Stall
    };
    Kind kind = Kind::Reply;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Announced Content-Length; -1 announces the body's real size.
    qint64 contentLength = -1;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;

    static FakeResponse ok(const QByteArray &body, int status = 200);
    static FakeResponse fail(QNetworkReply::NetworkError error, const QString &text);
    static FakeResponse stall();
};

struct FakeRequest
{
    QNetworkAccessManager::Operation operation;
    QNetworkRequest request;
    QByteArray body;
    QUrl url() const { return request.url(); }
};

struct MultipartPart
{
    QString name;
    QString fileName;
    QByteArray data;
};

class FakeNetwork : public QNetworkAccessManager
{
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    // The handler answers every request; without one, each is answered 404.
    std::function<FakeResponse(const FakeRequest &)> handler;
    QList<FakeRequest> requests;

    // The parts of a multipart/form-data body, by name.
    static QMap<QString, MultipartPart> parseMultipart(const FakeRequest &request);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

class FakeReply : public QNetworkReply
{
    Q_OBJECT
public:
    FakeReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, qint64 uploadSize,
              const FakeResponse &response, QObject *parent);
    void abort() override;
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void deliver();
    FakeResponse m_response;
    qint64 m_uploadSize;
    QByteArray m_data;
    qint64 m_pos = 0;
    bool m_finished = false;
};
