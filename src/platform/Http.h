#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Request variables in the order they are sent.
using HttpParams = QList<QPair<QString, QString>>;

// The one place that owns the network access of the application. Every request goes through manager(),
// so a test can put a fake QNetworkAccessManager in its place and answer, fail or stall any request.
// Requests themselves are made with HttpRequest.
class Http : public QObject
{
    Q_OBJECT
public:
    static Http &getInstance();

    QNetworkAccessManager *manager();
    // Uses `manager` for every later request (not owned); nullptr goes back to the application's own.
    void setManager(QNetworkAccessManager *manager);

    // A request fails when no byte moves for this long (default 60 s).
    int stallTimeoutMs() const { return m_stallTimeoutMs; }
    void setStallTimeoutMs(int ms) { m_stallTimeoutMs = ms; }

    // "k1=v1&k2=v2", each key and value percent-encoded by QUrl::toPercentEncoding (so "+" and "%" are
    // sent as %2B and %25; QUrlQuery would leave them alone).
    static QByteArray formEncode(const HttpParams &pairs);
    // `base` with formEncode(pairs) as its query ("&" joins it to a query `base` already has).
    static QUrl urlWithQuery(const QString &base, const HttpParams &pairs);
    // The address for log lines: no query, no user info, no fragment (passwords travel in queries).
    static QString loggableUrl(const QUrl &url);
    // The reply's error text with every URL in it cut before its query.
    static QString describeError(QNetworkReply *reply);
    // Cuts the query off every "scheme://..." in `text`.
    static QString stripUrlQueries(const QString &text);
    // Turns Nagle's algorithm off on every TCP socket of the process that has it on; returns how many.
    // Qt's HTTP connections leave it on and offer no way to reach their sockets, so a request written as a
    // head and then a body would wait for the server's delayed ACK (40 ms on Linux) before its body leaves.
    // HttpRequest calls it whenever a reply starts a new connection. The only TCP sockets of this
    // application are the network manager's.
    static int setLowDelayOnTcpSockets();

private:
    Http() = default;
    QNetworkAccessManager *m_own = nullptr;
    QPointer<QNetworkAccessManager> m_injected;
    int m_stallTimeoutMs = 60000;
};
