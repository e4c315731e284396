/*
 * Answers the app's HTTP requests from sample data and can spoil the answers on demand. A routed
 * request becomes an Incoming, takes the fault set for its endpoint, runs through its handler to a
 * Reply, is logged, and is then sent or broken by send(). load() has to succeed before bind(), and
 * bind() before listen(), which blocks until another thread calls stop(). Handlers run on several
 * worker threads at once and share the sample data, content store, fault table and request log.
 */
#include "DemoServer.h"

#include "utils/XmlUtil.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The optional group lets a prefix precede the path: "/manager/dorvella/get_config.php" and
// "/x/manager/dorvella/get_config.php" both match.
const char *const CUSTOMER_PATH = R"((/.*)?/manager/dorvella/)";
const char *const SUPPORT_PATH = R"((/.*)?/_qro_support/)";
const QString DEFAULT_MSG = QStringLiteral("Message from the test server.");

// The names a fault may be set for. A route without an entry here still works, but /_control/fault
// refuses its name.
const QStringList ENDPOINTS = {QStringLiteral("get_server.php"),
                               QStringLiteral("get_boothwise_log.php"),
                               QStringLiteral("get_disaster_files.php"),
                               QStringLiteral("get_config.php"),
                               QStringLiteral("get_contents.php"),
                               QStringLiteral("get_config_db.php"),
                               QStringLiteral("get_db_searchresult.php"),
                               QStringLiteral("get_lead.php"),
                               QStringLiteral("get_lead_detail_img.php"),
                               QStringLiteral("get_lead_ocr_img.php"),
                               QStringLiteral("get_lead_qr_api_request.php"),
                               QStringLiteral("content")};

QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QByteArray serialize(const pugi::xml_document &doc)
{
    std::ostringstream os;
    doc.save(os, "  ", pugi::format_default, pugi::encoding_utf8);
    return QByteArray::fromStdString(os.str());
}

void addText(pugi::xml_node parent, const char *name, const QString &value)
{
    parent.append_child(name).text().set(Xml::u8(value).c_str());
}

// Adds `msg` to the root of an XML reply (the `msg` fault of endpoints whose reply carries one).
QByteArray withMsg(const QByteArray &body, const QString &msg)
{
    pugi::xml_document doc;
    // A body that doesn't parse goes back unchanged.
    if (!doc.load_buffer(body.constData(), size_t(body.size())))
        return body;
    pugi::xml_node root = doc.document_element();
    // An existing message goes first, so the new one replaces it instead of standing beside it.
    root.remove_child("msg");
    addText(root, "msg", msg);
    return serialize(doc);
}

// A field fill reply names the lead it was made for; `wrong_lead_id` makes it name another one.
QByteArray withLeadId(const QByteArray &body, QString leadId, const Fault &fault)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(body.constData(), size_t(body.size())))
        return body;
    // Both branches give a different id: "17" becomes "171", and an empty id becomes "0".
    if (fault.has(QStringLiteral("wrong_lead_id")))
        leadId = leadId.isEmpty() ? QStringLiteral("0") : leadId + QStringLiteral("1");
    pugi::xml_node root = doc.document_element();
    root.remove_child("lead_id");
    pugi::xml_node id = root.prepend_child("lead_id");
    id.text().set(Xml::u8(leadId).c_str());
    return serialize(doc);
}

// The wrong digest is itself an MD5, so it has the right length and alphabet and fails only on
// comparison. The upper-case form is the same digest in other letters. With both faults set, the
// wrong one wins.
QString faultedMd5(const QString &md5, const Fault &fault)
{
    if (fault.has(QStringLiteral("wrong_md5")))
        return md5Hex((md5 + QStringLiteral("-not-what-was-received")).toUtf8());
    if (fault.has(QStringLiteral("upper_md5")))
        return md5.toUpper();
    return md5;
}

// Goes by the suffix alone, in any letter case ("A.PDF" counts as PDF), and never looks at the
// bytes.
QString contentTypeOf(const QString &name)
{
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == u"pdf")
        return QStringLiteral("application/pdf");
    if (ext == u"mp4")
        return QStringLiteral("video/mp4");
    if (ext == u"png")
        return QStringLiteral("image/png");
    if (ext == u"jpg" || ext == u"jpeg")
        return QStringLiteral("image/jpeg");
    if (ext == u"txt")
        return QStringLiteral("text/plain; charset=utf-8");
    return QStringLiteral("application/octet-stream");
}

QString peerAddress(const sockaddr_storage &ss, int *port)
{
    // Sized for IPv6, the longer of the two text forms.
    char buf[INET6_ADDRSTRLEN] = {};
    if (ss.ss_family == AF_INET) {
        const auto *a = reinterpret_cast<const sockaddr_in *>(&ss);
        inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
        *port = ntohs(a->sin_port);
    } else if (ss.ss_family == AF_INET6) {
        const auto *a = reinterpret_cast<const sockaddr_in6 *>(&ss);
        inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
        *port = ntohs(a->sin6_port);
    } else {
        *port = -1;
    }
    // For other address families the text is empty and the port -1, so such a socket can't be
    // taken for an HTTP connection.
    return QString::fromLatin1(buf);
}

} // namespace

// Searches from the end, so the last value of a repeated name wins. Body variables are appended
// after those of the query, so a body value beats a query value of the same name. An absent name
// and an empty value look alike here; has() tells them apart.
QByteArray DemoServer::Incoming::raw(const char *name) const
{
    for (qsizetype i = vars.size() - 1; i >= 0; --i) {
        if (vars.at(i).first == name)
            return vars.at(i).second;
    }
    return {};
}

bool DemoServer::Incoming::has(const char *name) const
{
    for (const auto &v : vars) {
        if (v.first == name)
            return true;
    }
    return false;
}

// Counts only parts that carry a file name; the others are plain fields and are found in `vars`.
// The pointer leads into `parts`, so it lives no longer than this object.
const httplib::MultipartFormData *DemoServer::Incoming::file(const char *name) const
{
    for (const auto &p : parts) {
        if (p.name == name && !p.filename.empty())
            return &p;
    }
    return nullptr;
}

DemoServer::DemoServer(Options options)
    : m_options(std::move(options)), m_sample(m_options.dataDir), m_content(m_options.dataDir)
{
}

// Stops at the first failure with the reason in `error`. The routes are registered last, so a
// failed load leaves a server without any.
bool DemoServer::load(QString *error)
{
    if (!m_sample.load(error))
        return false;
    if (!m_db.load(QDir(m_options.dataDir).filePath(QStringLiteral("database.xml")), error))
        return false;
    const QDir store(m_options.storeDir);
    // mkpath also succeeds for a folder that exists, so a store from an earlier run is taken over
    // as it is.
    for (const char *sub : {"leads", "images", "backups", "logs", "ocr"}) {
        if (!store.mkpath(QLatin1String(sub))) {
            *error = QStringLiteral("cannot create the store folder ") + store.filePath(QLatin1String(sub));
            return false;
        }
    }
    // Needs the store folder made above. The handlers use m_log without a null check, so it must
    // exist before the first request.
    m_log = std::make_unique<RequestLog>(store.filePath(QStringLiteral("requests.jsonl")));

    // Worker threads: hanging requests each hold one, and the app keeps several connections open.
    m_server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // Lets one connection carry up to 1000 requests before the server closes it.
    m_server.set_keep_alive_max_count(1000);
    // Replies go out as a head and a body write; with Nagle on, the body waits for the client's delayed ACK
    // (40 ms a request). The option is set on the listening socket, and Linux hands it on to every
    // accepted one.
    m_server.set_tcp_nodelay(true);

    // The strings are regular expressions joined by plain concatenation, hence the escaped dots in
    // the script names.
    const std::string customer = CUSTOMER_PATH;
    const std::string support = SUPPORT_PATH;
    routeGet(R"((/.*)?/get_server\.php)", &DemoServer::getServer);
    routePost(support + R"(get_boothwise_log\.php)", &DemoServer::logUpload);
    routePost(support + R"(get_disaster_files\.php)", &DemoServer::backupUpload);
    routeGet(customer + R"(get_config\.php)", &DemoServer::getConfig);
    routeGet(customer + R"(get_contents\.php)", &DemoServer::getContents);
    // Exactly one path segment may follow "content/", so a deeper path ends in the 404 handler.
    routeGet(customer + R"(content/[^/]+)", &DemoServer::contentFile);
    routeGet(customer + R"(get_config_db\.php)", &DemoServer::getConfigDb);
    routeGet(customer + R"(get_db_searchresult\.php)", &DemoServer::dbSearch);
    routePost(customer + R"(get_lead\.php)", &DemoServer::leadUpload);
    routePost(customer + R"(get_lead_detail_img\.php)", &DemoServer::imageUpload);
    routePost(customer + R"(get_lead_ocr_img\.php)", &DemoServer::ocrUpload);
    routePost(customer + R"(get_lead_qr_api_request\.php)", &DemoServer::scanRequest);
    routeControl();

    m_server.set_error_handler(
        httplib::Server::HandlerWithResponse([this](const httplib::Request &req, httplib::Response &res) {
            // A 404 that already has a body comes from a handler such as contentFile(), whose
            // request dispatch() has logged. Only an empty 404 means that no route matched.
            if (res.status != 404 || !res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            // Unknown paths are logged too: a client that calls the wrong script shows up in the request log.
            QJsonObject entry;
            entry.insert(QStringLiteral("method"), QString::fromStdString(req.method));
            entry.insert(QStringLiteral("path"), QString::fromStdString(req.path));
            entry.insert(QStringLiteral("status"), 404);
            m_log->append(entry);
            res.set_content("Not found\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
    return true;
}

// Port 0 lets the system choose a free one. The result is the port really bound, or -1 on failure;
// incoming() also uses it when a request's Host header is unusable.
int DemoServer::bind()
{
    if (m_options.port == 0)
        m_port = m_server.bind_to_any_port(m_options.host.toStdString());
    else
        m_port = m_server.bind_to_port(m_options.host.toStdString(), m_options.port) ? m_options.port : -1;
    return m_port;
}

bool DemoServer::listen()
{
    return m_server.listen_after_bind();
}

void DemoServer::stop()
{
    // The flag goes up before the wake, so a held request that wakes finds it set. Held requests
    // have to be released because the library waits for its worker threads when it shuts down.
    m_stopping = true;
    m_faults.wakeAll();
    m_server.stop();
}

void DemoServer::routeGet(const std::string &pattern, Handler handler)
{
    // A GET brings no body, so the null reader tells incoming() to stop after the query.
    m_server.Get(pattern, [this, handler](const httplib::Request &req, httplib::Response &res) {
        dispatch(req, res, incoming(req, nullptr), handler);
    });
}

void DemoServer::routePost(const std::string &pattern, Handler handler)
{
    // The content-reader form: we read the body ourselves, so the library neither decodes it its own way
    // nor refuses form bodies above 8 KB.
    m_server.Post(pattern, [this, handler](const httplib::Request &req, httplib::Response &res,
                                           const httplib::ContentReader &reader) {
        dispatch(req, res, incoming(req, &reader), handler);
    });
}

DemoServer::Incoming DemoServer::incoming(const httplib::Request &req,
                                          const httplib::ContentReader *reader) const
{
    Incoming in;
    in.method = QString::fromStdString(req.method);
    in.path = QString::fromStdString(req.path);
    static const QRegularExpression hostPattern(
        QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:]+\\])(:[0-9]{1,5})?$"));
    const QString host = QString::fromStdString(req.get_header_value("Host"));
    in.base = QStringLiteral("http://") +
              (hostPattern.match(host).hasMatch() ? host : QStringLiteral("127.0.0.1:%1").arg(m_port));
    in.contentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
    // Parses the raw request target, so query and body variables go through the same decoder.
    in.vars = FormCodec::parseForm(FormCodec::queryOfTarget(req.target));
    if (!reader)
        return in;
    if (req.is_multipart_form_data()) {
        (*reader)(
            [&in](const httplib::MultipartFormData &part) {
                in.parts.push_back(part);
                return true;
            },
            [&in](const char *data, size_t length) {
                // The library announces a part before it delivers its data, in one or more pieces,
                // so a piece belongs to the last part begun.
                if (!in.parts.empty())
                    in.parts.back().content.append(data, length);
                // For multipart this sums the contents of the parts, without boundaries and part
                // headers; for other bodies bodySize is the full length.
                in.bodySize += qint64(length);
                return true;
            });
        // Parts without a file name also become variables, so a handler reads a field the same way
        // whichever form encoding was used.
        for (const auto &part : in.parts) {
            if (part.filename.empty())
                in.vars.append(
                    {QByteArray::fromStdString(part.name), QByteArray::fromStdString(part.content)});
        }
    } else {
        std::string body;
        (*reader)([&body](const char *data, size_t length) {
            body.append(data, length);
            return true;
        });
        in.bodySize = qint64(body.size());
        // A body without a type is read as a form. Any other type is only measured, and its text
        // reaches no variable.
        if (in.contentType.isEmpty() || in.contentType.startsWith("application/x-www-form-urlencoded"))
            in.vars.append(FormCodec::parseForm(body));
    }
    return in;
}

// Lists the keys from special to general: "content/a.pdf" before "content",
// "get_config_db.php:getdata" before "get_config_db.php". The list is never empty, and
// logRequest() relies on that when it takes the first key as the endpoint name.
QStringList DemoServer::faultKeys(const Incoming &in) const
{
    const QString last = in.path.section(u'/', -1);
    if (in.path.contains(QLatin1String("/manager/dorvella/content/")))
        return {QStringLiteral("content/") + last, QStringLiteral("content")};
    if (last == u"get_config_db.php")
        return {last + u':' + in.text("action"), last};
    return {last};
}

void DemoServer::dispatch(const httplib::Request &req, httplib::Response &res, const Incoming &in,
                          Handler handler)
{
    // Taken once per request and handed on, so the handler, the log entry and the transport all
    // act on the same fault.
    const Fault fault = m_faults.take(faultKeys(in));
    Reply reply;
    try {
        reply = (this->*handler)(in, fault);
    } catch (const std::exception &e) {
        // A throwing handler becomes a normal 500 reply, so the request is still logged and
        // answered.
        reply.status = 500;
        reply.contentType = "text/plain; charset=utf-8";
        reply.body = QByteArray("Internal error: ") + e.what() + '\n';
    }
    // Logging comes before sending, so the entry exists by the time the client has its answer, and
    // a request that hangs is logged too. The status logged is the handler's: under an "http500"
    // fault the entry keeps it and names the fault beside it.
    logRequest(in, reply, fault);
    send(req, res, reply, fault);
}

void DemoServer::send(const httplib::Request &req, httplib::Response &res, const Reply &reply,
                      const Fault &fault)
{
    QString mode = fault.transportMode();
    // The wait keeps this worker thread occupied for as long as the request is held.
    if (mode == u"hang") {
        // Held until the test changes this endpoint's fault; then answered normally.
        if (!m_faults.waitForChange(fault.key, m_stopping)) {
            // The wait ended without a change of the fault, as when the server stops: the client
            // gets a closed connection instead of a reply.
            closeConnection(req, false);
            return;
        }
        // With the mode cleared, the chain below falls through to the normal reply.
        mode.clear();
    }
    if (mode == u"http500") {
        res.status = 500;
        res.set_content("<html><body>Internal Server Error (test fault)</body></html>\n", "text/html");
    } else if (mode == u"malformed_xml") {
        // Cut off inside a closing tag, so no XML parser can accept it.
        res.set_content("<result><msg>broken reply</msg", reply.contentType);
    } else if (mode == u"empty_body") {
        res.set_content("", reply.contentType);
    } else if (mode == u"short_body") {
        // Announces the whole reply but sends half of it, then closes the connection.
        const int fd = socketOf(req);
        // A 1000-byte reply announces 1000 and sends 500. An empty one announces 100 and sends
        // none, so the client is left waiting for bytes in either case.
        const qsizetype announced = reply.body.isEmpty() ? 100 : reply.body.size();
        // Written by hand and straight to the socket, because the library would compute a
        // Content-Length that matches the body.
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) +
                                " OK\r\nContent-Type: " + QByteArray::fromStdString(reply.contentType) +
                                "\r\nContent-Length: " + QByteArray::number(announced) +
                                "\r\nConnection: close\r\n\r\n";
        const QByteArray data = head + reply.body.left(reply.body.size() / 2);
        if (fd >= 0) {
            // MSG_NOSIGNAL turns a write to a client that has gone into an error return; without
            // it the signal would end the whole process.
            [[maybe_unused]] const ssize_t written =
                ::send(fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL);
        }
        // Must follow the send: it stops the library from adding a reply of its own to the bytes
        // already written.
        closeConnection(req, false);
    } else if (mode == u"reset") {
        closeConnection(req, true);
    } else {
        // Takes the empty mode and every mode not named above, so a fault that a handler has
        // already worked into its reply is sent unchanged.
        res.status = reply.status;
        res.set_content(reply.body.toStdString(), reply.contentType);
    }
}

// The library's request object gives the addresses but not the socket, so this walks the process's
// open descriptors and compares both ends. It relies on Linux's /proc and returns -1 when nothing
// matches. The descriptor still belongs to the library, so callers must not close it.
int DemoServer::socketOf(const httplib::Request &req)
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    const QString remote = QString::fromStdString(req.remote_addr);
    while (dirent *entry = readdir(dir)) {
        bool ok = false;
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        // Skips "." and "..", which aren't numbers, and the descriptor of this directory listing
        // itself.
        if (!ok || fd == dirfd(dir))
            continue;
        sockaddr_storage peer{};
        sockaddr_storage local{};
        socklen_t len = sizeof peer;
        // Fails for plain files and for the listening socket, which has no peer, so only connected
        // sockets get further.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0)
            continue;
        len = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) != 0)
            continue;
        int peerPort = -1;
        int localPort = -1;
        const QString peerAddr = peerAddress(peer, &peerPort);
        peerAddress(local, &localPort);
        // The local port has to match as well: if the client runs in this same process, its end of
        // the connection has the two ports swapped and must not be picked.
        if (peerPort == req.remote_port && localPort == req.local_port && peerAddr == remote) {
            found = fd;
            break;
        }
    }
    // Reached by both ways out of the loop, so the listing's descriptor doesn't leak.
    closedir(dir);
    return found;
}

void DemoServer::closeConnection(const httplib::Request &req, bool reset)
{
    const int fd = socketOf(req);
    // Without a socket nothing is closed, and the library goes on to send whatever the response
    // holds.
    if (fd < 0)
        return;
    if (reset) {
        // With linger 0 the library's own close of the socket sends a reset.
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    // The library's attempt to write the reply then fails and it closes the socket itself.
    ::shutdown(fd, SHUT_RDWR);
}

void DemoServer::logRequest(const Incoming &in, const Reply &reply, const Fault &fault)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("method"), in.method);
    entry.insert(QStringLiteral("path"), in.path);
    entry.insert(QStringLiteral("endpoint"), faultKeys(in).constFirst());
    if (!in.contentType.isEmpty())
        entry.insert(QStringLiteral("contentType"), QString::fromLatin1(in.contentType));
    QJsonObject vars;
    // Inserting a repeated name replaces the earlier value, so the log shows the last one, the
    // same that raw() gives the handlers.
    for (const auto &[name, value] : in.vars) {
        const QString key = QString::fromUtf8(name);
        // Of a secret variable only the length is written, never its value.
        if (RequestLog::isSecret(key))
            vars.insert(key, QJsonObject{{QStringLiteral("length"), value.size()}});
        else
            vars.insert(key, QString::fromUtf8(value));
    }
    entry.insert(QStringLiteral("vars"), vars);
    if (!in.parts.empty()) {
        QJsonArray parts;
        for (const auto &p : in.parts) {
            // Part contents are logged as size and digest, which is enough to compare an upload
            // and keeps the log small.
            const QByteArray content = QByteArray::fromStdString(p.content);
            parts.append(QJsonObject{{QStringLiteral("name"), QString::fromStdString(p.name)},
                                     {QStringLiteral("filename"), QString::fromStdString(p.filename)},
                                     {QStringLiteral("contentType"), QString::fromStdString(p.content_type)},
                                     {QStringLiteral("size"), content.size()},
                                     {QStringLiteral("md5"), md5Hex(content)}});
        }
        entry.insert(QStringLiteral("parts"), parts);
    }
    entry.insert(QStringLiteral("bodySize"), in.bodySize);
    entry.insert(QStringLiteral("status"), reply.status);
    // The key is present only when a fault was active.
    if (!fault.isNone())
        entry.insert(QStringLiteral("fault"), fault.modes.join(u','));
    m_log->append(entry);
}

bool DemoServer::authorised(const Incoming &in) const
{
    // `user` and `pw` arrive in the app's escape encoding.
    return m_sample.checkUser(FormCodec::unescape(in.text("user")), FormCodec::unescape(in.text("pw")));
}

DemoServer::Reply DemoServer::xmlReply(const pugi::xml_document &doc, int status)
{
    Reply r;
    r.status = status;
    r.body = serialize(doc);
    return r;
}

// Gives `<result><msg>text</msg></result>`. Several callers leave the status at its default, so
// for them the failure is told by the message and not by the HTTP code.
DemoServer::Reply DemoServer::msgReply(const QString &msg, int status)
{
    pugi::xml_document doc;
    addText(doc.append_child("result"), "msg", msg);
    return xmlReply(doc, status);
}

QString DemoServer::safeName(const QString &name)
{
    // Names from the request never reach the file system as they are: no separators, no "..".
    QString out;
    for (QChar c : name) {
        // The ASCII test comes first because isLetterOrNumber() also accepts letters such as "ü",
        // which become "_" here.
        const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'.' || c == u'-' || c == u'_';
        out.append(ok ? c : u'_');
    }
    // Together with the replacement above, "../a b.pdf" turns into ".._a_b.pdf" and then
    // "_a_b.pdf". The result can be neither "." nor "..".
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    // Cut to 120 characters, so there is room for an added suffix such as ".xml". A name with
    // nothing left becomes "unnamed", so a path built from it always has a last part.
    out = out.left(120);
    return out.isEmpty() ? QStringLiteral("unnamed") : out;
}

// Joins without checking. Callers pass names from a request through safeName() first, in `sub` as
// well as in `name`.
QString DemoServer::storePath(const QString &sub, const QString &name) const
{
    return QDir(m_options.storeDir).filePath(sub + u'/' + name);
}

// Creates missing folders, such as the one for each lead or backup. QSaveFile writes to a
// temporary file and renames it on commit, so an existing file is either replaced whole or kept. A
// failed write makes commit() return false, so it needs no check of its own.
bool DemoServer::writeStore(const QString &path, const QByteArray &data) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}

DemoServer::Reply DemoServer::getServer(const Incoming &in, const Fault &)
{
    // An unknown customer or a wrong password leaves the body empty with the status unchanged;
    // there is no error text.
    Reply r;
    r.contentType = "text/plain; charset=utf-8";
    const QString customer = FormCodec::unescape(in.text("customer"));
    const QString pw = FormCodec::unescape(in.text("pw"));
    // An empty lookup password in the sample data matches nobody, not even a request that sends no
    // password.
    if (m_sample.knowsCustomer(customer) && !m_sample.lookupPassword().isEmpty() &&
        pw == m_sample.lookupPassword()) {
        const QString configured = m_sample.customerServerUrl(customer);
        // An address configured for the customer wins; otherwise the app is sent back to the host
        // it used for this request.
        r.body = (configured.isEmpty() ? in.base : configured).toUtf8();
    }
    return r;
}

DemoServer::Reply DemoServer::logUpload(const Incoming &in, const Fault &fault)
{
    const httplib::MultipartFormData *file = in.file("Filedata");
    if (!file)
        return msgReply(QStringLiteral("No file received in Filedata."), 400);
    const QByteArray data = QByteArray::fromStdString(file->content);
    // UTC time to the millisecond plus a running counter, so two uploads in the same millisecond
    // still get different names. Customer, user and file name come from the request and are
    // cleaned one by one.
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) +
                         u'-' + QString::number(++m_storeCounter) + u'-' +
                         safeName(FormCodec::unescape(in.text("customer"))) + u'-' +
                         safeName(FormCodec::unescape(in.text("user"))) + u'-' +
                         safeName(QString::fromStdString(file->filename));
    if (!writeStore(storePath(QStringLiteral("logs"), name), data))
        return msgReply(QStringLiteral("Cannot store the log file."), 500);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("result");
    addText(root, "status", QStringLiteral("ok"));
    addText(root, "size", QString::number(data.size()));
    if (fault.has(QStringLiteral("msg")))
        addText(root, "msg", fault.text.isEmpty() ? DEFAULT_MSG : fault.text);
    return xmlReply(doc);
}

DemoServer::Reply DemoServer::backupUpload(const Incoming &in, const Fault &fault)
{
    const httplib::MultipartFormData *file = in.file("Filedata");
    if (!file)
        return msgReply(QStringLiteral("No file received in Filedata."), 400);
    const QByteArray data = QByteArray::fromStdString(file->content);
    // The reply repeats the cleaned id and file name as stored, which can differ from what was
    // sent. The same file sent again under the same id replaces the earlier one.
    const QString backupId = safeName(in.text("backup_id"));
    const QString name = safeName(QString::fromStdString(file->filename));
    if (!writeStore(storePath(QStringLiteral("backups/") + backupId, name), data))
        return msgReply(QStringLiteral("Cannot store the backup file."), 500);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("result");
    addText(root, "status", QStringLiteral("ok"));
    addText(root, "backup_id", backupId);
    addText(root, "file", name);
    addText(root, "md5", md5Hex(data));
    if (fault.has(QStringLiteral("msg")))
        addText(root, "msg", fault.text.isEmpty() ? DEFAULT_MSG : fault.text);
    return xmlReply(doc);
}

DemoServer::Reply DemoServer::getConfig(const Incoming &in, const Fault &fault)
{
    // Checked before the login, so the message comes back whatever the credentials, and it
    // replaces the whole configuration.
    if (fault.has(QStringLiteral("msg")))
        return msgReply(fault.text.isEmpty() ? DEFAULT_MSG : fault.text);
    if (!authorised(in))
        return msgReply(QStringLiteral("Login incorrect: unknown user or wrong password."));
    QString error;
    Reply r;
    r.body = m_sample.configReply(in.base, m_content, &error);
    // An empty body is the sign of failure here and in the other handlers that take a finished
    // reply from the sample data.
    if (r.body.isEmpty()) {
        fprintf(stderr, "demo-server: configuration reply failed: %s\n", qPrintable(error));
        return msgReply(QStringLiteral("Sample configuration broken: ") + error, 500);
    }
    return r;
}

DemoServer::Reply DemoServer::getContents(const Incoming &in, const Fault &fault)
{
    if (!authorised(in))
        return msgReply(QStringLiteral("Login incorrect: unknown user or wrong password."));
    QString error;
    Reply r;
    r.body = m_content.catalogue(in.base, &error);
    if (r.body.isEmpty()) {
        fprintf(stderr, "demo-server: content catalogue failed: %s\n", qPrintable(error));
        return msgReply(QStringLiteral("Sample catalogue broken: ") + error, 500);
    }
    // Unlike in getConfig(), the message is added to a full reply, and only after a successful
    // login.
    if (fault.has(QStringLiteral("msg")))
        r.body = withMsg(r.body, fault.text.isEmpty() ? DEFAULT_MSG : fault.text);
    return r;
}

DemoServer::Reply DemoServer::contentFile(const Incoming &in, const Fault &)
{
    const QString name = in.path.section(u'/', -1);
    Reply r;
    // A name that isn't allowed and a file that doesn't exist get the same answer.
    if (!m_content.bytes(name, &r.body)) {
        r.status = 404;
        r.contentType = "text/plain; charset=utf-8";
        // The text also keeps the 404 handler from logging this request a second time.
        r.body = "No such content file\n";
        return r;
    }
    r.contentType = contentTypeOf(name).toStdString();
    return r;
}

DemoServer::Reply DemoServer::getConfigDb(const Incoming &in, const Fault &fault)
{
    if (!authorised(in))
        return msgReply(QStringLiteral("Login incorrect: unknown user or wrong password."));
    const QString action = in.text("action");
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("result");
    if (action == u"getlist") {
        pugi::xml_node list = root.append_child("db_tables");
        for (const SampleDatabase::Table &t : m_db.tables()) {
            pugi::xml_node entry = list.append_child("db_table");
            addText(entry, "id", QString::number(t.id));
            addText(entry, "name", t.name);
            addText(entry, "date", QString::number(t.date));
        }
    } else if (action == u"getcreations") {
        const SampleDatabase::Table *t = m_db.tableById(in.text("table_id").toInt());
        // A missing or non-numeric id is read as 0 and looked up like any other. An unknown table
        // is answered with a message at the default status, an unknown action further down with
        // 400.
        if (!t)
            return msgReply(QStringLiteral("Unknown table id: ") + in.text("table_id"));
        addText(root, "name", t->name);
        addText(root, "id", QString::number(t->id));
        addText(root, "create_sql", t->createSql);
    } else if (action == u"getdata") {
        const SampleDatabase::Table *t = m_db.tableById(in.text("table_id").toInt());
        if (!t)
            return msgReply(QStringLiteral("Unknown table id: ") + in.text("table_id"));
        const qint64 lastUpdate = in.text("last_update_date").toLongLong();
        // Counts all rows of the table, whatever `last_update_date` says. The mismatch fault adds
        // one, so a table of 10 rows announces 11.
        const qsizetype entries = t->rows.size() + (fault.has(QStringLiteral("count_mismatch")) ? 1 : 0);
        addText(root, "id", QString::number(t->id));
        addText(root, "date", QString::number(t->date));
        addText(root, "entries", QString::number(entries));
        const QStringList statements = m_db.statements(*t, lastUpdate, fault.has(QStringLiteral("bad_sql")));
        // Without statements the `data` element is left out altogether, not sent empty.
        if (!statements.isEmpty()) {
            pugi::xml_node data = root.append_child("data");
            for (const QString &s : statements)
                addText(data, "sql", s);
        }
    } else {
        return msgReply(QStringLiteral("Unknown action: ") + action, 400);
    }
    if (fault.has(QStringLiteral("msg")))
        addText(root, "msg", fault.text.isEmpty() ? DEFAULT_MSG : fault.text);
    return xmlReply(doc);
}

DemoServer::Reply DemoServer::dbSearch(const Incoming &in, const Fault &fault)
{
    Reply r;
    if (!authorised(in)) {
        // This reply carries its own code element, so a failed login says 401 inside the XML while
        // the HTTP status keeps its default.
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("result");
        addText(root, "code", QStringLiteral("401"));
        addText(root, "msg", QStringLiteral("Login incorrect: unknown user or wrong password."));
        return xmlReply(doc);
    }
    // One criterion per "s_" variable; a repeated name keeps its first place and its last value.
    QList<QPair<QString, QString>> criteria;
    for (const auto &[name, value] : in.vars) {
        // A bare "s_" names no column and is skipped.
        if (!name.startsWith("s_") || name.size() < 3)
            continue;
        const QString col = QString::fromUtf8(name.mid(2));
        bool replaced = false;
        // For s_name=A, s_city=B, s_name=C the criteria become name=C, city=B.
        for (auto &c : criteria) {
            if (c.first == col) {
                c.second = QString::fromUtf8(value);
                replaced = true;
            }
        }
        if (!replaced)
            criteria.append({col, QString::fromUtf8(value)});
    }
    bool ok = false;
    // Language 2 is the fallback for a missing or non-numeric value; a number, 0 included, is
    // passed on as given.
    int langId = in.text("langID").toInt(&ok);
    if (!ok)
        langId = 2;
    r.body = m_db.remoteSearch(criteria, langId);
    if (fault.has(QStringLiteral("msg")))
        r.body = withMsg(r.body, fault.text.isEmpty() ? DEFAULT_MSG : fault.text);
    return r;
}

DemoServer::Reply DemoServer::leadUpload(const Incoming &in, const Fault &fault)
{
    const QByteArray xml = in.raw("xml");
    // Taken over the decoded bytes before parsing. It goes into the reply even when the document
    // is malformed or absent, in which case it is the digest of no bytes.
    const QString md5 = md5Hex(xml);
    QString msg;
    QString leadId;
    // Tells an absent variable from an empty one; an empty document goes on to fail as malformed
    // XML.
    if (!in.has("xml")) {
        msg = QStringLiteral("No lead document received.");
    } else {
        pugi::xml_document lead;
        if (!lead.load_buffer(xml.constData(), size_t(xml.size())) || !lead.document_element()) {
            msg = QStringLiteral("The lead document is not well-formed XML.");
        } else {
            leadId = Xml::childText(lead.document_element(), "id").trimmed();
            // A lead without an id is filed under its digest, so different documents don't
            // overwrite each other. One with an id replaces the earlier upload of that lead. A
            // malformed document isn't stored.
            const QString file =
                storePath(QStringLiteral("leads"), safeName(leadId.isEmpty() ? md5 : leadId) + ".xml");
            if (!writeStore(file, xml))
                return msgReply(QStringLiteral("Cannot store the lead."), 500);
        }
    }
    // The faults from here on change only the reply; the file is already stored under the real id.
    if (fault.has(QStringLiteral("wrong_lead_id"))) {
        if (leadId.isEmpty())
            leadId = QStringLiteral("0");
        else if (leadId.back().isDigit())
            leadId.back() = QChar(u'0' + (leadId.back().unicode() - u'0' + 1) % 10);
        else
            leadId.append(u'0');
    }
    // Comes after the wrong id, so with both faults set the empty id wins.
    if (fault.has(QStringLiteral("empty_lead_id")))
        leadId.clear();
    // Also replaces a real error text set above.
    if (fault.has(QStringLiteral("msg")))
        msg = fault.text.isEmpty() ? DEFAULT_MSG : fault.text;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("result");
    addText(root, "lead_id", leadId);
    addText(root, "md5", faultedMd5(md5, fault));
    if (!msg.isEmpty())
        addText(root, "msg", msg);
    return xmlReply(doc);
}

DemoServer::Reply DemoServer::imageUpload(const Incoming &in, const Fault &fault)
{
    const httplib::MultipartFormData *file = in.file("Filedata");
    if (!file)
        return msgReply(QStringLiteral("No file received in Filedata."), 400);
    const QByteArray data = QByteArray::fromStdString(file->content);
    // Images are grouped in a folder per lead. Both names are cleaned, and a missing lead id gives
    // the folder "unnamed".
    const QString path = storePath(QStringLiteral("images/") + safeName(in.text("lead_id")),
                                   safeName(QString::fromStdString(file->filename)));
    if (!writeStore(path, data))
        return msgReply(QStringLiteral("Cannot store the image."), 500);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("result");
    // Digest of the bytes received, so the client can compare it with what it sent unless a fault
    // alters it.
    addText(root, "md5", faultedMd5(md5Hex(data), fault));
    if (fault.has(QStringLiteral("msg")))
        addText(root, "msg", fault.text.isEmpty() ? DEFAULT_MSG : fault.text);
    return xmlReply(doc);
}

DemoServer::Reply DemoServer::ocrUpload(const Incoming &in, const Fault &fault)
{
    const httplib::MultipartFormData *file = in.file("Filedata");
    if (!file)
        return msgReply(QStringLiteral("No file received in Filedata."), 400);
    // The upload is kept for inspection only; the reply below comes from the sample data and
    // doesn't depend on it.
    writeStore(storePath(QStringLiteral("ocr/") + safeName(in.text("lead_id")),
                         safeName(QString::fromStdString(file->filename))),
               QByteArray::fromStdString(file->content));
    QString error;
    Reply r;
    r.body = m_sample.ocrReply(&error);
    if (r.body.isEmpty())
        return msgReply(QStringLiteral("Sample services broken: ") + error, 500);
    // The sample reply is the same for every lead, so the id from the request is put in here. The
    // message follows as a second pass over the finished XML.
    r.body = withLeadId(r.body, in.text("lead_id"), fault);
    if (fault.has(QStringLiteral("msg")))
        r.body = withMsg(r.body, fault.text.isEmpty() ? DEFAULT_MSG : fault.text);
    return r;
}

DemoServer::Reply DemoServer::scanRequest(const Incoming &in, const Fault &fault)
{
    // `qrData` arrives in the app's escape encoding; the code itself is what we look up.
    const QString code = FormCodec::unescape(in.text("qrData"));
    QString error;
    Reply r;
    r.body = m_sample.scanReply(code, m_db, &error);
    if (r.body.isEmpty())
        return msgReply(QStringLiteral("Sample services broken: ") + error, 500);
    // The variable is spelled "leadId" here, while the image and OCR uploads use "lead_id".
    r.body = withLeadId(r.body, in.text("leadId"), fault);
    if (fault.has(QStringLiteral("msg")))
        r.body = withMsg(r.body, fault.text.isEmpty() ? DEFAULT_MSG : fault.text);
    return r;
}

// Registers the routes that tests use to steer the server. They bypass dispatch(), so they are
// neither logged nor hit by a fault.
void DemoServer::routeControl()
{
    auto form = [this](const httplib::Request &req, const httplib::ContentReader &reader) {
        return incoming(req, &reader);
    };
    // An empty error text means success throughout the control calls; any other text goes back
    // with status 400.
    auto answer = [](httplib::Response &res, const QString &error) {
        if (error.isEmpty()) {
            res.set_content("ok\n", "text/plain; charset=utf-8");
        } else {
            res.status = 400;
            res.set_content((error + u'\n').toStdString(), "text/plain; charset=utf-8");
        }
    };
    // Captures the two helpers by copy: they are local to this method, while the handler runs long
    // after it has returned.
    m_server.Post("/_control/fault", [=, this](const httplib::Request &req, httplib::Response &res,
                                               const httplib::ContentReader &reader) {
        const Incoming in = form(req, reader);
        const QString endpoint = in.text("endpoint");
        // Cuts the endpoint down to its listed name: "get_config_db.php:getdata" gives
        // "get_config_db.php", "content/a.pdf" gives "content".
        const QString base = endpoint.section(u':', 0, 0).section(u'/', 0, 0);
        if (!ENDPOINTS.contains(base) || (base == u"content" && endpoint.contains(u'/') &&
                                          !ContentStore::isSafeName(endpoint.section(u'/', 1)))) {
            answer(res, QStringLiteral("unknown endpoint: ") + endpoint);
            return;
        }
        // A missing or non-numeric count is passed on as 0.
        answer(res, m_faults.set(endpoint, in.text("mode"), in.text("text"), in.text("count").toInt()));
    });
    m_server.Post("/_control/reset", [=, this](const httplib::Request &, httplib::Response &res,
                                               const httplib::ContentReader &) {
        // Clears faults and content changes only. The request log and the stored uploads stay.
        m_faults.clear();
        m_content.reset();
        answer(res, {});
    });
    m_server.Post("/_control/content", [=, this](const httplib::Request &req, httplib::Response &res,
                                                 const httplib::ContentReader &reader) {
        const Incoming in = form(req, reader);
        answer(res, m_content.control(in.text("action"), in.text("name"), in.text("source")));
    });
    m_server.Get("/_control/requests", [this](const httplib::Request &req, httplib::Response &res) {
        // Without `since` the start is 0; if it is repeated, the last one counts.
        qint64 from = 0;
        for (const auto &[name, value] : FormCodec::parseForm(FormCodec::queryOfTarget(req.target))) {
            if (name == "since")
                from = value.toLongLong();
        }
        res.set_content(m_log->linesSince(from).toStdString(), "application/x-ndjson; charset=utf-8");
    });
}
