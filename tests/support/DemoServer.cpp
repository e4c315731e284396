/*
 * Runs the demo server as a child process and talks to its control API over a plain blocking
 * socket. start() launches the binary on a port the system picks and learns that port and the data
 * folder from the lines the server prints; the calls after it depend on that port. The control
 * calls go through post(), while requests() reads the log itself, and both rest on exchange().
 * Failures are left in m_error, which start() clears but a later successful control call does not,
 * so errorText() is meaningful only right after a failure.
 */
#include "DemoServer.h"

#include "platform/Http.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

namespace {
// The build passes in the folder as a macro, so the path is fixed at compile time and does not
// depend on the working directory.
QString serverBinary()
{
    return QStringLiteral(BOOTHWISE_BINARY_DIR "/tools/demo-server/demo-server");
}

// Keys and values are both percent-encoded, so a separator inside a value cannot split it: the
// pairs a, "x&y" and b, "" become a=x%26y&b=.
QByteArray formBody(const QList<QPair<QString, QString>> &form)
{
    QByteArray out;
    for (const auto &[key, value] : form) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// One HTTP/1.0 exchange with blocking socket calls, which never run the caller's event loop.
// Returns the status (0 when the exchange failed) and the body.
QPair<int, QByteArray> exchange(int port, const QByteArray &method, const QByteArray &target,
                                const QByteArray &body)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        return {0, {}};
    // HTTP/1.0 with a closed connection keeps the client simple: the reply ends when the server
    // closes, so no chunked coding or length has to be handled.
    QByteArray request = method + ' ' + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (method == "POST")
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    socket.write(request);
    if (!socket.waitForBytesWritten(5000))
        return {0, {}};
    QByteArray reply;
    // Ends when the server closes the connection or sends nothing for ten seconds.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        reply += socket.readAll();
    // Bytes that came in together with the close are still in the socket's buffer and would be
    // lost without this read.
    reply += socket.readAll();
    const qsizetype headerEnd = reply.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return {0, {}};
    // "HTTP/1.0 200 OK" splits into three parts and the second is the status. A part that is no
    // number gives 0, which callers treat as a failed exchange.
    const QList<QByteArray> statusLine = reply.left(reply.indexOf("\r\n")).split(' ');
    return {statusLine.size() > 1 ? statusLine.at(1).toInt() : 0, reply.mid(headerEnd + 4)};
}

// Gives any JSON value as text so that tests can compare request variables as strings. Numbers get
// 17 significant digits, enough to keep a double exact: 5 stays "5", but 0.1 reads
// "0.10000000000000001". Objects and arrays become compact JSON, and null an empty string.
QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isObject() || v.isArray())
        return QString::fromUtf8((v.isObject() ? QJsonDocument(v.toObject()) : QJsonDocument(v.toArray()))
                                     .toJson(QJsonDocument::Compact));
    return QString();
}
} // namespace

DemoServer::DemoServer() = default;

DemoServer::~DemoServer()
{
    // Ends the process before the members go, so the server is no longer using the temporary store
    // when its folder is deleted.
    stop();
}

bool DemoServer::start(const QStringList &extraArguments)
{
    // Allows a restart on the same object: the old server is gone before its store is replaced,
    // and with it deleted, below.
    stop();
    m_error.clear();
    if (!QFileInfo(serverBinary()).isExecutable()) {
        m_error = QStringLiteral("no stand-in server binary at ") + serverBinary();
        return false;
    }
    m_store =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/boothwise-demo-store-XXXXXX"));
    m_process = std::make_unique<QProcess>();
    // Error output stays out of the text searched for the port and is read only for the failure
    // message.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 asks the system for a free port, so servers of parallel test runs do not collide.
    m_process->start(serverBinary(), QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                                 QStringLiteral("--port"), QStringLiteral("0"),
                                                 QStringLiteral("--store"), m_store->path()} +
                                         extraArguments);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("the stand-in server did not start: ") + m_process->errorString();
        return false;
    }
    // "PORT <n>", then "DATA <dir>" and "STORE <dir>".
    QByteArray out;
    // Multiline matching lets each pattern find its line anywhere in the output gathered so far.
    static const QRegularExpression portLine(QStringLiteral("^PORT (\\d+)$"),
                                             QRegularExpression::MultilineOption);
    static const QRegularExpression dataLine(QStringLiteral("^DATA (.*)$"),
                                             QRegularExpression::MultilineOption);
    // At most 100 waits of 100 ms, about ten seconds in all; a process that has ended stops the
    // loop at once.
    for (int tries = 0; tries < 100; ++tries) {
        if (m_process->state() != QProcess::Running)
            break;
        m_process->waitForReadyRead(100);
        out += m_process->readAllStandardOutput();
        const QString text = QString::fromUtf8(out);
        const auto port = portLine.match(text);
        const auto data = dataLine.match(text);
        // Output can arrive in pieces. As DATA follows PORT, a match for both means that the port
        // line was complete and its number not cut short.
        if (port.hasMatch() && data.hasMatch()) {
            m_port = port.captured(1).toInt();
            m_dataDir = data.captured(1).trimmed();
            return true;
        }
    }
    // Put together before stop(), which discards the process and the error output still held in
    // it.
    m_error = QStringLiteral("the stand-in server gave no port: ") + QString::fromUtf8(out) +
              QString::fromUtf8(m_process->readAllStandardError());
    stop();
    return false;
}

// Can be called at any time, also twice or before start(). The store and the data folder's path
// are kept, so a test can still look at the files after the server has ended.
void DemoServer::stop()
{
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            // The server waits for open keep-alive connections before it ends; the app's are closed first.
            Http::getInstance().manager()->clearConnectionCache();
            // The server gets three seconds to end by itself before it is killed; the second wait
            // lets the killed process be collected before its object is deleted.
            m_process->terminate();
            if (!m_process->waitForFinished(3000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        m_process.reset();
    }
    m_port = 0;
}

bool DemoServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString DemoServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port);
}

// Read from the server's own configuration at each call, so it needs a successful start() first.
// Spaces around the value are dropped, and the result is empty when the file cannot be opened or
// has no such line.
QString DemoServer::lookupPassword() const
{
    QFile conf(QDir(m_dataDir).filePath(QStringLiteral("server.conf")));
    if (!conf.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression line(QStringLiteral("^\\s*lookup_password\\s*=\\s*(.*?)\\s*$"),
                                         QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(conf.readAll())).captured(1);
}

// Status 0 means that no usable reply came, so the error names the path; for any other status but
// 200 the server's own reply text becomes the error.
bool DemoServer::post(const QString &path, const QList<QPair<QString, QString>> &form)
{
    const auto [status, body] = exchange(m_port, "POST", path.toUtf8(), formBody(form));
    if (status == 0) {
        m_error = QStringLiteral("control call failed: ") + path;
        return false;
    }
    if (status != 200) {
        m_error = QString::fromUtf8(body).trimmed();
        return false;
    }
    return true;
}

bool DemoServer::setFault(const QString &endpoint, const QString &modes, const QString &text, int count)
{
    return post(QStringLiteral("/_control/fault"), {{QStringLiteral("endpoint"), endpoint},
                                                    {QStringLiteral("mode"), modes},
                                                    {QStringLiteral("text"), text},
                                                    {QStringLiteral("count"), QString::number(count)}});
}

bool DemoServer::reset()
{
    return post(QStringLiteral("/_control/reset"), {});
}

bool DemoServer::content(const QString &action, const QString &name, const QString &source)
{
    return post(QStringLiteral("/_control/content"), {{QStringLiteral("action"), action},
                                                      {QStringLiteral("name"), name},
                                                      {QStringLiteral("source"), source}});
}

// The log comes as one JSON object per line. An empty list can mean no entries or a failed read;
// only the latter sets m_error.
QList<DemoServer::Request> DemoServer::requests(qint64 since)
{
    QList<Request> out;
    const auto [status, body] =
        exchange(m_port, "GET", "/_control/requests?since=" + QByteArray::number(since), {});
    if (status != 200) {
        m_error = QStringLiteral("the request log cannot be read");
        return out;
    }
    for (const QByteArray &line : body.split('\n')) {
        // The newline after the last entry leaves an empty piece in the split.
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        Request r;
        r.raw = o;
        r.seq = o.value(QStringLiteral("seq")).toInteger();
        r.method = o.value(QStringLiteral("method")).toString();
        r.path = o.value(QStringLiteral("path")).toString();
        const QJsonValue vars = o.value(QStringLiteral("vars"));
        if (vars.isObject()) {
            const QJsonObject v = vars.toObject();
            for (auto it = v.begin(); it != v.end(); ++it)
                r.vars.insert(it.key(), jsonText(it.value()));
        }
        out.append(r);
    }
    return out;
}

// Relies on the server listing entries in rising order, since it takes the last one. Call it
// before an action and pass the result to requests() to see only what that action sent. It is also
// 0 when the log cannot be read.
qint64 DemoServer::lastSeq()
{
    const QList<Request> all = requests(0);
    return all.isEmpty() ? 0 : all.last().seq;
}
