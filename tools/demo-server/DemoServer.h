#pragma once

#include "ContentStore.h"
#include "FaultTable.h"
#include "FormCodec.h"
#include "RequestLog.h"
#include "SampleData.h"
#include "SampleDatabase.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

// The stand-in bootstrap server and customer server for the app, with the sample customer, a request log
// and switchable faults. See README.md for the endpoints and the control API.
class DemoServer
{
public:
    struct Options
    {
        QString host = QStringLiteral("127.0.0.1");
        int port = 0;
        QString dataDir;
        QString storeDir;
    };

    explicit DemoServer(Options options);

    // Reads the sample and prepares the store; false with `error` when the sample is unusable.
    bool load(QString *error);
    // Binds the listening socket; returns the port, or -1.
    int bind();
    // Serves until stop() (blocks).
    bool listen();
    // Safe to call from any thread: releases hanging requests and ends listen().
    void stop();

private:
    // One request as the handlers see it.
    struct Incoming
    {
        QString method;
        QString path;
        QString base; // "http://host:port" as the request addressed this server
        QByteArray contentType;
        FormCodec::Pairs vars; // query, then form body or the text parts of a multipart body
        std::vector<httplib::MultipartFormData> parts;
        qint64 bodySize = 0;

        QByteArray raw(const char *name) const;
        QString text(const char *name) const { return QString::fromUtf8(raw(name)); }
        bool has(const char *name) const;
        const httplib::MultipartFormData *file(const char *name) const;
    };

    struct Reply
    {
        int status = 200;
        std::string contentType = "text/xml; charset=utf-8";
        QByteArray body;
    };

    using Handler = Reply (DemoServer::*)(const Incoming &, const Fault &);

    void routeGet(const std::string &pattern, Handler handler);
    void routePost(const std::string &pattern, Handler handler);
    void routeControl();
    Incoming incoming(const httplib::Request &req, const httplib::ContentReader *reader) const;
    QStringList faultKeys(const Incoming &in) const;
    void dispatch(const httplib::Request &req, httplib::Response &res, const Incoming &in, Handler handler);
    void send(const httplib::Request &req, httplib::Response &res, const Reply &reply, const Fault &fault);
    void logRequest(const Incoming &in, const Reply &reply, const Fault &fault);
    // The connected socket of a request (the HTTP library does not hand it out), or -1.
    static int socketOf(const httplib::Request &req);
    static void closeConnection(const httplib::Request &req, bool reset);

    bool authorised(const Incoming &in) const;
    static Reply xmlReply(const pugi::xml_document &doc, int status = 200);
    static Reply msgReply(const QString &msg, int status = 200);
    QString storePath(const QString &sub, const QString &name) const;
    static QString safeName(const QString &name);
    bool writeStore(const QString &path, const QByteArray &data) const;

    Reply getServer(const Incoming &in, const Fault &fault);
    Reply logUpload(const Incoming &in, const Fault &fault);
    Reply backupUpload(const Incoming &in, const Fault &fault);
    Reply getConfig(const Incoming &in, const Fault &fault);
    Reply getContents(const Incoming &in, const Fault &fault);
    Reply contentFile(const Incoming &in, const Fault &fault);
    Reply getConfigDb(const Incoming &in, const Fault &fault);
    Reply dbSearch(const Incoming &in, const Fault &fault);
    Reply leadUpload(const Incoming &in, const Fault &fault);
    Reply imageUpload(const Incoming &in, const Fault &fault);
    Reply ocrUpload(const Incoming &in, const Fault &fault);
    Reply scanRequest(const Incoming &in, const Fault &fault);

    Options m_options;
    int m_port = -1;
    httplib::Server m_server;
    SampleData m_sample;
    ContentStore m_content;
    SampleDatabase m_db;
    FaultTable m_faults;
    std::unique_ptr<RequestLog> m_log;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_storeCounter{0};
};
