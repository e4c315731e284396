#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The stand-in server (tools/demo-server) for integration tests: started on 127.0.0.1 on an ephemeral port
// with a fresh temporary store, stopped when this object goes. Its control API is called with a blocking
// client of its own, so a control call never runs the test's event loop and never goes through Http.
class DemoServer
{
public:
    // One entry of the server's request log.
    struct Request
    {
        qint64 seq = 0;
        QString method;
        QString path;
        // Query, form and multipart text variables (secrets appear as the server logs them).
        QMap<QString, QString> vars;
        QJsonObject raw;
    };

    DemoServer();
    ~DemoServer();
    DemoServer(const DemoServer &) = delete;
    DemoServer &operator=(const DemoServer &) = delete;

    // Starts the server binary; false with errorText() when it did not come up.
    bool start(const QStringList &extraArguments = {});
    void stop();
    bool isRunning() const;
    QString errorText() const { return m_error; }

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>": the bootstrap address and, for the sample customer, the customer server.
    QString baseUrl() const;
    QString storeDir() const { return m_store ? m_store->path() : QString(); }
    QString dataDir() const { return m_dataDir; }

    // The sample customer's login (see the server's README and sample/server.conf).
    QString lookupPassword() const;
    static QString sampleCustomer() { return QStringLiteral("demo"); }
    static QString sampleUser() { return QStringLiteral("anna"); }
    static QString samplePassword() { return QStringLiteral("fair2026"); }

    // Control API. Each returns false (and sets errorText()) when the server refused the call.
    // `modes`: comma-separated fault modes of the README ("none" clears); `count` 0 = until cleared.
    bool setFault(const QString &endpoint, const QString &modes, const QString &text = QString(),
                  int count = 0);
    bool clearFault(const QString &endpoint) { return setFault(endpoint, QStringLiteral("none")); }
    // Clears every fault and restores the sample content.
    bool reset();
    bool content(const QString &action, const QString &name, const QString &source = QString());
    // The request log entries after sequence number `since`.
    QList<Request> requests(qint64 since = 0);
    // The highest sequence number logged so far (0 for none).
    qint64 lastSeq();

private:
    bool post(const QString &path, const QList<QPair<QString, QString>> &form);

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_store;
    QString m_dataDir;
    QString m_error;
    int m_port = 0;
};
