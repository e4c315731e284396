// Stand-in bootstrap and customer server for the app, its demo and its integration tests.
// Usage: demo-server [--port N] [--port-file FILE] [--data DIR] [--store DIR] [--host 127.0.0.1]
// The first line on stdout is "PORT <n>"; then "DATA <dir>" and "STORE <dir>".

#include "DemoServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSaveFile>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

#ifndef DEMO_SERVER_SAMPLE_DIR
#define DEMO_SERVER_SAMPLE_DIR ""
#endif

namespace {

bool isLoopback(const QString &host)
{
    if (host == u"localhost")
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

int main(int argc, char **argv)
{
    // Signals are taken by one waiting thread (below); every thread started later inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-reply must not end the server.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("demo-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in bootstrap and customer server with a sample customer."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption portFileOption(
        QStringLiteral("port-file"), QStringLiteral("Also write the port to FILE."), QStringLiteral("FILE"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("The sample customer folder."),
                                        QStringLiteral("DIR"), QStringLiteral(DEMO_SERVER_SAMPLE_DIR));
    const QCommandLineOption storeOption(QStringLiteral("store"),
                                         QStringLiteral("Where received files and the request log go."),
                                         QStringLiteral("DIR"));
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Loopback address to bind."),
                                        QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    parser.addOptions({portOption, portFileOption, dataOption, storeOption, hostOption});
    parser.process(app);

    DemoServer::Options options;
    bool ok = false;
    options.port = parser.value(portOption).toInt(&ok);
    if (!ok || options.port < 0 || options.port > 65535) {
        fprintf(stderr, "demo-server: invalid port\n");
        return 2;
    }
    options.host = parser.value(hostOption);
    if (!isLoopback(options.host)) {
        // The server accepts uploads and answers with customer data: it is for this machine only.
        fprintf(stderr, "demo-server: refusing to bind %s, only loopback addresses are allowed\n",
                qPrintable(options.host));
        return 2;
    }
    options.dataDir = QFileInfo(parser.value(dataOption)).absoluteFilePath();
    if (parser.value(dataOption).isEmpty() || !QFileInfo(options.dataDir).isDir()) {
        fprintf(stderr,
                "demo-server: no sample folder at '%s' (build the demo-server target or pass --data)\n",
                qPrintable(options.dataDir));
        return 2;
    }
    if (parser.isSet(storeOption)) {
        options.storeDir = QFileInfo(parser.value(storeOption)).absoluteFilePath();
    } else {
        QTemporaryDir temp(QDir::temp().filePath(QStringLiteral("demo-server-XXXXXX")));
        temp.setAutoRemove(false); // kept for looking at what arrived
        if (!temp.isValid()) {
            fprintf(stderr, "demo-server: cannot create a temporary folder\n");
            return 2;
        }
        options.storeDir = QDir(temp.path()).filePath(QStringLiteral("received"));
    }
    if (!QDir().mkpath(options.storeDir)) {
        fprintf(stderr, "demo-server: cannot create %s\n", qPrintable(options.storeDir));
        return 2;
    }

    DemoServer server(options);
    QString error;
    if (!server.load(&error)) {
        fprintf(stderr, "demo-server: %s\n", qPrintable(error));
        return 2;
    }
    const int port = server.bind();
    if (port <= 0) {
        fprintf(stderr, "demo-server: cannot listen on %s:%d\n", qPrintable(options.host), options.port);
        return 3;
    }
    printf("PORT %d\nDATA %s\nSTORE %s\n", port, qPrintable(options.dataDir), qPrintable(options.storeDir));
    fflush(stdout);
    if (parser.isSet(portFileOption)) {
        QSaveFile file(parser.value(portFileOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(port) + '\n') < 0 ||
            !file.commit()) {
            fprintf(stderr, "demo-server: cannot write the port file\n");
            return 3;
        }
    }

    std::atomic<bool> signalled{false};
    std::thread signalWaiter([&server, &stopSignals, &signalled] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        server.stop();
    });
    const bool listened = server.listen();
    // listen() may also end on its own (socket error); wake the waiter so it can be joined.
    if (!signalled)
        pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return listened ? 0 : 4;
}
