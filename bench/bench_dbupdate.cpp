// Times the local database update with 100,000 rows in 4 tables, served over loopback HTTP by a minimal
// in-process server (QTcpServer), and compares it with SQLite inserting the same rows in one prepared,
// batched transaction. Also times the statement phase alone (the same statement texts through SqlConnection,
// one after another, one transaction per table). Runs in a temporary HOME with QStandardPaths' test mode.
#include "BenchUtil.h"
#include "Model.h"
#include "controller/DatabaseController.h"
#include "controller/StorageController.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/SqlConnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int TABLES = 4;
constexpr int ROWS_PER_TABLE = 25000;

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

// SQLite alone: one prepared INSERT, every row bound and stepped, all in one transaction.
double sqliteBatchSeconds(const QString &path)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    for (int t = 1; t <= TABLES; ++t)
        sqlite3_exec(db, createSql(t).c_str(), nullptr, nullptr, nullptr);
    std::vector<std::vector<Row>> data;
    for (int t = 1; t <= TABLES; ++t)
        data.push_back(rowsOf(t));
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int t = 1; t <= TABLES; ++t) {
        sqlite3_stmt *stmt = nullptr;
        const std::string sql =
            "INSERT INTO " + tableName(t) + " (id, name, city, amount) VALUES (?, ?, ?, ?)";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        for (const Row &r : data[size_t(t - 1)]) {
            sqlite3_bind_int(stmt, 1, r.id);
            sqlite3_bind_text(stmt, 2, r.name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, r.city.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(stmt, 4, r.amount);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = Bench::elapsedSeconds(timer);
    sqlite3_close(db);
    return seconds;
}

// The statement phase alone: the update's statement texts through SqlConnection, each started when the
// previous one has reported, one transaction per table.
double connectionSeconds(const QString &path)
{
    QFile::remove(path);
    SqlConnection conn;
    QEventLoop loop;
    QObject::connect(&conn, &SqlConnection::opened, &loop, &QEventLoop::quit);
    conn.open(path);
    loop.exec();
    std::vector<QString> statements;
    for (int t = 1; t <= TABLES; ++t) {
        statements.push_back(QString::fromStdString(createSql(t)));
        statements.push_back(QStringLiteral("BEGIN"));
        for (const Row &r : rowsOf(t))
            statements.push_back(QString::fromStdString(insertSql(t, r)));
        statements.push_back(QStringLiteral("COMMIT"));
    }
    size_t next = 0;
    bool failed = false;
    std::function<void()> runNext = [&] {
        if (next == statements.size()) {
            loop.quit();
            return;
        }
        conn.execute(
            statements[next++], [&](const SqlConnection::Result &) { runNext(); },
            [&](const SqlConnection::Error &e) {
                std::fprintf(stderr, "statement failed: %s\n", qPrintable(e.message));
                failed = true;
                loop.quit();
            });
    };
    QElapsedTimer timer;
    timer.start();
    runNext();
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
    // One request per connection: read the request head, answer, close.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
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
                socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nConnection: close\r\n" +
                              "Content-Length: " + QByteArray::number(qint64(body.size())) + "\r\n\r\n");
                socket->write(body.data(), qint64(body.size()));
                socket->disconnectFromHost();
            });
        }
    });
    const int port = server.serverPort();

    Model &model = Model::getInstance();
    model.serverURL = QStringLiteral("http://127.0.0.1:%1").arg(port);
    model.user = QStringLiteral("bench");
    model.password = QStringLiteral("0123456789abcdef");
    model.appVersion = QStringLiteral(BOOTHWISE_VERSION);
    model.dbEnabled = true;

    DatabaseController &dc = DatabaseController::getInstance();
    QEventLoop loop;
    QObject::connect(&dc, &DatabaseController::databaseEvent, &loop, [&](const DatabaseEvent &e) {
        if (e.type == DatabaseEvent::DATA_CHANGED)
            loop.quit();
    });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        if (!dc.isUpdating() && dc.connection()->isOpen())
            loop.quit();
    });
    watchdog.start(50);

    QElapsedTimer timer;
    timer.start();
    dc.getDBConfig();
    loop.exec();
    const double updateSeconds = Bench::elapsedSeconds(timer);
    const bool ok = model.dbReady && model.localDBTables.size() == TABLES;
    server.close();
    if (!ok) {
        std::fprintf(stderr, "update failed; see the log in %s\n", qPrintable(home.path()));
        return 1;
    }

    const double statementSeconds = connectionSeconds(home.filePath(QStringLiteral("statements.db")));
    const double batchSeconds = sqliteBatchSeconds(home.filePath(QStringLiteral("batch.db")));
    const double rows = double(TABLES) * ROWS_PER_TABLE;

    std::printf("rows: %d in %d tables\n", int(rows), TABLES);
    std::printf("update (HTTP + XML + statements, 0.1 s wait per table): %.2f s, %.0f rows/s\n",
                updateSeconds, rows / updateSeconds);
    std::printf("statement phase through SqlConnection:                  %.2f s, %.0f rows/s\n",
                statementSeconds, rows / statementSeconds);
    std::printf("SQLite, one prepared statement, one transaction:        %.3f s, %.0f rows/s\n", batchSeconds,
                rows / batchSeconds);
    std::printf("ratio update / SQLite batch:           %.4f\n", batchSeconds / updateSeconds);
    std::printf("ratio statement phase / SQLite batch:  %.4f\n", batchSeconds / statementSeconds);
    return 0;
}
