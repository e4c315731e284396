// Times the local database update with 100,000 rows in 4 tables, served over loopback HTTP by a minimal
// in-process server (QTcpServer), from the update's start to its end, and compares it with its floor,
// measured in the same run: the same statement texts, in the same order, each prepared and stepped through
// SQLite's C API on one thread, with the same transaction per table (CREATE, then BEGIN, the rows, the row
// count and COMMIT). The update's fixed pause before each table's statements is its design, not its cost:
// it is set to 0 here. Also shows the statement phase alone through SqlConnection's batches. Runs in a
// temporary HOME with QStandardPaths' test mode, with a stage for the status popup.
#include "BenchUtil.h"
#include "Model.h"
#include "controller/DatabaseController.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/SqlConnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int TABLES = 4;
constexpr int ROWS_PER_TABLE = 25000;
constexpr int RUNS = 7;

struct Row
{
    int id;
    std::string name;
    std::string city;
    double amount;
};

std::vector<Row> rowsOf(int table)
{
    std::vector<Row> rows;
    rows.reserve(ROWS_PER_TABLE);
    for (int i = 1; i <= ROWS_PER_TABLE; ++i)
        rows.push_back({i, "Name " + std::to_string(table) + "-" + std::to_string(i) + " O'Neil",
                        "City " + std::to_string(i % 97), i * 1.25});
    return rows;
}

std::string tableName(int table)
{
    return "bench_t" + std::to_string(table);
}

std::string createSql(int table)
{
    return "CREATE TABLE " + tableName(table) +
           " (id INTEGER PRIMARY KEY, name TEXT, city TEXT, amount REAL)";
}

std::string sqlQuote(const std::string &s)
{
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

std::string insertSql(int table, const Row &r)
{
    return "INSERT INTO " + tableName(table) + " (id, name, city, amount) VALUES (" + std::to_string(r.id) +
           ", " + sqlQuote(r.name) + ", " + sqlQuote(r.city) + ", " + std::to_string(r.amount) + ")";
}

std::string xmlEscape(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string dataReply(int table)
{
    std::string xml = "<result><id>" + std::to_string(table) + "</id><date>1700000000</date><entries>" +
                      std::to_string(ROWS_PER_TABLE) + "</entries><data>";
    for (const Row &r : rowsOf(table))
        xml += "<sql>" + xmlEscape(insertSql(table, r)) + "</sql>";
    return xml + "</data></result>";
}

std::string countSql(int table)
{
    return "SELECT COUNT (*) FROM \"" + tableName(table) + "\"";
}

bool execOrSay(sqlite3 *db, const std::string &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "floor: %s: %s\n", sql.c_str(), message ? message : "?");
    sqlite3_free(message);
    return false;
}

// The floor: the update's statement texts in order through SQLite's C API, one prepare and step each, with
// the same per-table transactions. Returns -1 on a failure.
double floorSeconds(const QString &path, const std::vector<std::vector<std::string>> &inserts)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return -1;
    bool ok = true;
    QElapsedTimer timer;
    timer.start();
    for (int t = 1; ok && t <= TABLES; ++t) {
        ok = execOrSay(db, createSql(t)) && execOrSay(db, "BEGIN");
        for (const std::string &sql : inserts[size_t(t - 1)]) {
            if (!ok)
                break;
            sqlite3_stmt *stmt = nullptr;
            ok = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()) + 1, &stmt, nullptr) == SQLITE_OK &&
                 sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_finalize(stmt);
        }
        sqlite3_stmt *count = nullptr;
        const std::string counting = countSql(t);
        ok = ok && sqlite3_prepare_v2(db, counting.c_str(), -1, &count, nullptr) == SQLITE_OK &&
             sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == ROWS_PER_TABLE;
        sqlite3_finalize(count);
        ok = ok && execOrSay(db, "COMMIT");
    }
    const double seconds = Bench::elapsedSeconds(timer);
    sqlite3_close(db);
    return ok ? seconds : -1;
}

// The statement phase alone through SqlConnection: per table the creation, then the rows and the row count
// as one batch, then COMMIT, each started when the one before has reported.
double connectionSeconds(const QString &path, const std::vector<std::vector<std::string>> &inserts)
{
    QFile::remove(path);
    SqlConnection conn;
    QEventLoop loop;
    QObject::connect(&conn, &SqlConnection::opened, &loop, &QEventLoop::quit);
    conn.open(path);
    loop.exec();
    std::vector<QStringList> batches;
    for (int t = 1; t <= TABLES; ++t) {
        QStringList batch;
        batch.reserve(ROWS_PER_TABLE + 1);
        for (const std::string &sql : inserts[size_t(t - 1)])
            batch << QString::fromStdString(sql);
        batch << QString::fromStdString(countSql(t));
        batches.push_back(batch);
    }
    bool failed = false;
    auto fail = [&](const SqlConnection::Error &e) {
        std::fprintf(stderr, "statement failed: %s\n", qPrintable(e.message));
        failed = true;
        loop.quit();
    };
    int table = 0;
    std::function<void()> next = [&] {
        if (++table > TABLES) {
            loop.quit();
            return;
        }
        conn.execute(
            QString::fromStdString(createSql(table)),
            [&](const SqlConnection::Result &) {
                conn.executeBatch(
                    batches[size_t(table - 1)], [](int, const SqlConnection::Result &) {},
                    [&] {
                        conn.execute(
                            QStringLiteral("COMMIT"), [&](const SqlConnection::Result &) { next(); }, fail);
                    },
                    fail);
            },
            fail);
    };
    QElapsedTimer timer;
    timer.start();
    next();
    loop.exec();
    const double seconds = Bench::elapsedSeconds(timer);
    return failed ? -1 : seconds;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    Bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    MemoryProtectedStorage secrets;
    StorageController::getInstance().setProtectedStorage(&secrets);

    // The customer server's database script for 4 tables of 25,000 rows.
    std::vector<std::string> creations, data;
    for (int t = 1; t <= TABLES; ++t) {
        creations.push_back("<result><name>" + tableName(t) + "</name><id>" + std::to_string(t) +
                            "</id><create_sql>" + xmlEscape(createSql(t)) + "</create_sql></result>");
        data.push_back(dataReply(t));
    }
    // The server runs on a thread of its own, as a real one would: its work is not the app's. One request
    // per connection: read the request head, answer, close.
    QThread serverThread;
    serverThread.start();
    auto *server = new QTcpServer();
    server->moveToThread(&serverThread);
    int port = 0;
    QMetaObject::invokeMethod(
        server,
        [&, server] {
            server->listen(QHostAddress::LocalHost);
            port = server->serverPort();
            QObject::connect(server, &QTcpServer::newConnection, server, [&, server] {
                while (QTcpSocket *socket = server->nextPendingConnection()) {
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                        // The head may come in pieces; keep what arrived on the socket.
                        const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
                        socket->setProperty("head", head);
                        if (!head.contains("\r\n\r\n"))
                            return;
                        const QByteArray target = head.split(' ').value(1);
                        const QUrlQuery query(QUrl::fromEncoded(target).query());
                        const QString action = query.queryItemValue(QStringLiteral("action"));
                        const int table = query.queryItemValue(QStringLiteral("table_id")).toInt();
                        std::string body;
                        if (action == QLatin1String("getlist")) {
                            body = "<result><db_tables>";
                            for (int t = 1; t <= TABLES; ++t)
                                body += "<db_table><id>" + std::to_string(t) + "</id></db_table>";
                            body += "</db_tables></result>";
                        } else if (table >= 1 && table <= TABLES) {
                            body = action == QLatin1String("getcreations") ? creations[size_t(table - 1)]
                                                                           : data[size_t(table - 1)];
                        }
                        const QByteArray status = body.empty() ? "400 Bad Request" : "200 OK";
                        socket->write(
                            "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nConnection: close\r\n" +
                            "Content-Length: " + QByteArray::number(qint64(body.size())) + "\r\n\r\n");
                        socket->write(body.data(), qint64(body.size()));
                        socket->disconnectFromHost();
                    });
                }
            });
        },
        Qt::BlockingQueuedConnection);

    Model &model = Model::getInstance();
    model.serverURL = QStringLiteral("http://127.0.0.1:%1").arg(port);
    model.user = QStringLiteral("bench");
    model.password = QStringLiteral("0123456789abcdef");
    model.appVersion = QStringLiteral(BOOTHWISE_VERSION);

    // The status popup reports on a stage, as in the app.
    QWidget stage;
    stage.resize(1024, 768);
    stage.show();
    PopUpManager::setRoot(&stage);

    std::vector<std::vector<std::string>> inserts(TABLES);
    for (int t = 1; t <= TABLES; ++t)
        for (const Row &r : rowsOf(t))
            inserts[size_t(t - 1)].push_back(insertSql(t, r));

    DatabaseController &dc = DatabaseController::getInstance();
    dc.tableDataPause = 0;
    // One whole update into an empty database; returns its seconds, or -1 when it failed.
    auto updateSeconds = [&]() -> double {
        dc.clearDB();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (dc.connection()->state() == SqlConnection::State::Closed && !QFile::exists(dc.databasePath()))
                loop.quit();
        });
        poll.start(5);
        loop.exec();
        poll.stop();
        model.dbEnabled = true;
        model.dbReady = false;
        dc.init(false);
        QObject::connect(dc.connection(), &SqlConnection::opened, &loop, &QEventLoop::quit);
        loop.exec();

        bool changed = false;
        const QMetaObject::Connection done =
            QObject::connect(&dc, &DatabaseController::databaseEvent, &loop, [&](const DatabaseEvent &e) {
                if (e.type == DatabaseEvent::DATA_CHANGED) {
                    changed = true;
                    loop.quit();
                }
            });
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!dc.isUpdating())
                loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        dc.getDBConfig();
        poll.start(50);
        loop.exec();
        const double seconds = Bench::elapsedSeconds(timer);
        QObject::disconnect(done);
        const bool ok = changed && model.dbReady && model.localDBTables.size() == TABLES;
        return ok ? seconds : -1;
    };

    QList<double> updates, floors, statements, ratios;
    for (int run = 0; run < RUNS; ++run) {
        const double update = updateSeconds();
        const double floor = floorSeconds(home.filePath(QStringLiteral("floor.db")), inserts);
        const double statement = connectionSeconds(home.filePath(QStringLiteral("statements.db")), inserts);
        if (update < 0 || floor < 0 || statement < 0) {
            std::fprintf(stderr, "run %d failed; see the log in %s\n", run + 1, qPrintable(home.path()));
            return 1;
        }
        updates << update;
        floors << floor;
        // Each update against the floor run right after it, so both see the machine in the same state.
        ratios << floor / update;
        statements << statement;
    }
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();

    const double rows = double(TABLES) * ROWS_PER_TABLE;
    const double update = Bench::median(updates);
    const double floor = Bench::median(floors);
    const double statement = Bench::median(statements);
    std::printf("rows: %d in %d tables, medians of %d runs (the ratio: of each run's pair)\n", int(rows),
                TABLES, RUNS);
    std::printf("update (HTTP + XML + statements, no pause): %.3f s, %.0f rows/s\n", update, rows / update);
    std::printf("statement phase through SqlConnection:      %.3f s, %.0f rows/s, ratio %.3f\n", statement,
                rows / statement, floor / statement);
    std::printf("floor, same texts through SQLite's C API:   %.3f s, %.0f rows/s\n", floor, rows / floor);
    std::printf("RESULT db_update_100k %.0f rows/s ratio %.3f goal >= 0.7\n", rows / update,
                Bench::median(ratios));
    return 0;
}
