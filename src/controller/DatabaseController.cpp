/*
 * Brings the local SQLite tables up to the server's state and runs searches locally or on the
 * server. An update is a chain of callbacks: table list, then table by table an optional creation,
 * the data request, one batch in a transaction, a row count check and COMMIT, until dbComplete
 * closes it. m_run goes up when an update starts or is ended early; callbacks keep the number they
 * began with and drop out when it is no longer current. Local searches first read the column names
 * through withSchema, build their statement from them, and answer by events.
 */
#include "controller/DatabaseController.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ContentController.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "platform/Http.h"
#include "platform/HttpRequest.h"
#include "platform/Runtime.h"
#include "utils/EscapeUtil.h"
#include "utils/Logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString TABLES_NOT_SAVED = QStringLiteral("The database tables could not be saved.");
const QString CONFIG_DB_SCRIPT = QStringLiteral("/manager/dorvella/get_config_db.php");
const QString SEARCH_SCRIPT = QStringLiteral("/manager/dorvella/get_db_searchresult.php");

void log(const QString &msg)
{
    Logger::getInstance().log(msg);
}

QString localized(const char *key)
{
    return Model::getInstance().text(QString::fromLatin1(key));
}

// The nodes are handles into the document, not copies: whoever keeps the list has to keep the
// XmlElement it came from as well. A null root gives an empty list.
std::vector<pugi::xml_node> selectAll(pugi::xml_node root, const char *xpath)
{
    std::vector<pugi::xml_node> out;
    if (!root)
        return out;
    for (const pugi::xpath_node &n : root.select_nodes(xpath))
        out.push_back(n.node());
    return out;
}

// Percent of `done` out of `count`, rounded half up.
int percent(int done, int count)
{
    // 1 of 3 gives 33 and 2 of 3 gives 67; a count of 0 reads as 100 and avoids the division.
    return count > 0 ? int(std::floor(double(done) / double(count) * 100.0 + 0.5)) : 100;
}

// Deleting the connection also sets m_conn to null through the destroyed handler in the
// constructor, so code that tests m_conn afterwards sees that there is none.
void closeConnectionAtExit()
{
    // The worker thread must stop while QtSql is still there.
    if (SqlConnection *conn = DatabaseController::getInstance().connection())
        delete conn;
}

} // namespace

DatabaseController &DatabaseController::getInstance()
{
    // Lives for the process; its connection is closed from the application's clean-up (see constructor).
    static DatabaseController *instance = new DatabaseController();
    return *instance;
}

DatabaseController::DatabaseController()
{
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                               .filePath(QStringLiteral("db"));
    // Desktop systems have no exclude-from-backup flag for folders; creating it is all there is to do.
    if (!QDir().mkpath(folder))
        log(QStringLiteral("DatabaseController: cannot create ") + folder);
    m_dbPath = QDir(folder).filePath(QStringLiteral("db.db"));

    // The controller is not deleted, so being its child does not end the connection; the post
    // routine registered below does.
    m_conn = new SqlConnection(this);
    connect(m_conn, &SqlConnection::opened, this, &DatabaseController::openHandler);
    connect(m_conn, &SqlConnection::error, this, &DatabaseController::errorHandler);
    connect(m_conn, &SqlConnection::closed, this, &DatabaseController::closeHandler);
    connect(m_conn, &QObject::destroyed, this, [this] { m_conn = nullptr; });
    // Qt runs this while the application object is being destroyed, ahead of the destruction of
    // statics.
    qAddPostRoutine(closeConnectionAtExit);

    // Owned by this controller for the life of the process (replaced by resetPopup).
    m_popup = new ServicePopup();
}

// ---------------------------------------------------------------------------------------------------------
// Connection

void DatabaseController::init(bool getConfig)
{
    // Opens the database, or joins an opening or closing already under way. What remains to be
    // done is kept in two flags that openHandler and closeHandler read.
    if (!m_conn)
        return;
    switch (m_conn->state()) {
    case SqlConnection::State::Closing:
        // clearDB is still closing the old file; open again once it is gone.
        m_initAfterClose = true;
        // Combined with "or", so that a later init(false) does not cancel an update an earlier
        // call asked for.
        m_getConfigOnOpen = m_getConfigOnOpen || getConfig;
        return;
    case SqlConnection::State::Opening:
        m_getConfigOnOpen = m_getConfigOnOpen || getConfig;
        return;
    case SqlConnection::State::Open:
        if (getConfig)
            getDBConfig();
        return;
    case SqlConnection::State::Closed:
        break;
    }
    // Set before open(), because openHandler reads it.
    m_getConfigOnOpen = getConfig;
    m_conn->open(m_dbPath);
}

void DatabaseController::openHandler()
{
    if (m_getConfigOnOpen) {
        // Cleared first, so that a later plain reopening does not start an update.
        m_getConfigOnOpen = false;
        getDBConfig();
    }
}

void DatabaseController::closeHandler()
{
    m_deleteAfterClose = false;
    if (m_initAfterClose) {
        m_initAfterClose = false;
        // Copied before the reset, because init assigns the flag itself and needs the request as
        // its argument.
        const bool getConfig = m_getConfigOnOpen;
        m_getConfigOnOpen = false;
        init(getConfig);
    }
}

// Discards the database file and what the model knows about it. Whether the file is deleted at
// once or after closing depends on the connection state; an init that comes while it still closes
// is held back until closeHandler.
void DatabaseController::clearDB()
{
    log(QStringLiteral("DatabaseController: CLEAR DB"));
    // An update under way ends here; its late replies and results are ignored.
    if (m_updating)
        setKeepAwake(false);
    m_updating = false;
    // The callbacks still out hold the previous number and fail the isCurrent check.
    ++m_run;
    // No ROLLBACK is sent: the open transaction goes with the file.
    m_inTransaction = false;
    m_getConfigOnOpen = false;
    // Drops reopen requests made before this call; one made afterwards sets the flag again.
    m_initAfterClose = false;
    m_currentTableList.clear();
    m_currentTableData.clear();
    if (m_conn) {
        if (m_conn->state() != SqlConnection::State::Closed) {
            m_deleteAfterClose = true;
            // The file is deleted on the worker once the connection has closed.
            m_conn->close(true);
        } else {
            m_conn->deleteDatabaseFile(m_dbPath);
        }
    }
    Model &model = Model::getInstance();
    // Without references the next update treats the tables as new and asks for their create
    // statements, which the deleted file needs.
    model.localDBTables.clear();
    model.dbEnabled = false;
    model.dbReady = false;
}

void DatabaseController::resetPopup()
{
    if (!m_popup)
        return;
    m_popup->remove(0, true);
    if (m_popup)
        m_popup->deleteLater();
    m_popup = new ServicePopup();
}

ServicePopup *DatabaseController::popup() const
{
    return m_popup;
}

// The pointer leads into the model's list. Appending to or clearing that list can invalidate it,
// so callbacks look the table up again by id instead of keeping the pointer.
DBTableReference *DatabaseController::getTableReferenceByID(qint32 id)
{
    for (DBTableReference &ref : Model::getInstance().localDBTables) {
        if (ref.id == id)
            return &ref;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Update

void DatabaseController::getDBConfig()
{
    // A new update replaces one still under way (its open transaction is rolled back first).
    if (m_updating)
        endUpdate();
    // Comes after endUpdate, which sets the idle mode back to normal.
    setKeepAwake(true);
    if (!m_conn || m_conn->state() == SqlConnection::State::Closed ||
        m_conn->state() == SqlConnection::State::Closing) {
        // The update starts again from here once the database is open: init(true) leaves the
        // request in m_getConfigOnOpen and openHandler calls this method.
        init(true);
        return;
    }
    m_updating = true;
    // A new number separates this update's callbacks from those of an earlier one.
    ++m_run;
    m_inTransaction = false;
    log(QStringLiteral("DatabaseController: getConfig"));
    log(QStringLiteral("DatabaseController: url:") + serviceUrl(CONFIG_DB_SCRIPT));
    Variables vars = loginVariables();
    vars.append({QStringLiteral("version"), Model::getInstance().appVersion});
    vars.append({QStringLiteral("action"), QStringLiteral("getlist")});
    // Shown first: a request that cannot be sent reports its failure in the popup at once.
    if (m_popup)
        m_popup->showMsg(localized("dbload"));
    sendUpdateRequest(vars, &DatabaseController::getDBConfigHandler);
}

// Sends one step of the update and passes the parsed reply to `handler`. A refused address, a
// failed request, an empty body and a reply that is not XML all end the update through
// dbServiceError, so the handlers can rely on a document that is not null.
void DatabaseController::sendUpdateRequest(const Variables &variables,
                                           void (DatabaseController::*handler)(const XmlElement &))
{
    const QString address = serviceUrl(CONFIG_DB_SCRIPT);
    // The login digest travels with every step.
    if (!ServiceController::mayCarryCredentials(QUrl(address))) {
        dbServiceError(QStringLiteral("credentials are sent over https only: ") +
                       Http::loggableUrl(QUrl(address)));
        return;
    }
    HttpParams query;
    for (const Variable &v : variables)
        query.append({v.name, v.value});
    HttpRequest *request = HttpRequest::get(address, query, this);
    // Captured by value: the reply compares the number the request was sent under with the one
    // valid on arrival.
    const quint64 run = m_run;
    connect(request, &HttpRequest::succeeded, this, [this, run, handler, request](const QByteArray &body) {
        if (!isCurrent(run))
            return;
        QString error;
        const XmlElement reply = XmlElement::parse(body, &error);
        if (reply.isNull()) {
            dbServiceError((body.trimmed().isEmpty() ? QStringLiteral("empty reply")
                                                     : QStringLiteral("reply is not XML: ") + error) +
                           QStringLiteral(" url:") + request->loggableUrl());
            return;
        }
        (this->*handler)(reply);
    });
    connect(request, &HttpRequest::failed, this, [this, run, request](const QString &error) {
        if (isCurrent(run))
            dbServiceError(error + QStringLiteral(" url:") + request->loggableUrl());
    });
    // Started after both signals are connected, so that an early failure is also heard.
    request->start();
}

void DatabaseController::getDBConfigHandler(const XmlElement &reply)
{
    log(QStringLiteral("DatabaseController: getDBConfigComplete"));
    // Kept for as long as m_currentTableList is in use, since the list's nodes belong to this
    // document.
    m_tableListReply = reply;
    m_currentTableList = selectAll(reply.node(), "db_tables/db_table");
    if (m_currentTableList.empty()) {
        log(QStringLiteral("DatabaseController: Error: no tables in config"));
        if (m_popup)
            m_popup->showError(localized("error"), localized("dberrornotables"));
        endUpdate();
        return;
    }
    // Tables are handled strictly one after the other; updateNextTable moves the index on.
    m_currentTableIndex = 0;
    updateTable();
}

void DatabaseController::updateTable()
{
    const pugi::xml_node table = m_currentTableList.at(size_t(m_currentTableIndex));
    const QString idText = Xml::childText(table, "id");
    // A table without a reference does not exist locally yet and has to be created before its data
    // can be requested. A known one is asked for changes since its stored stamp.
    const DBTableReference *ref = getTableReferenceByID(toInt32(idText));
    if (!ref) {
        Variables vars = loginVariables();
        vars.append({QStringLiteral("action"), QStringLiteral("getcreations")});
        vars.append({QStringLiteral("table_id"), idText});
        sendUpdateRequest(vars, &DatabaseController::tableCreateHandler);
        return;
    }
    requestTableData(ref->id, ref->date);
}

void DatabaseController::requestTableData(qint32 tableId, qint32 lastUpdateDate)
{
    // Remembered so that tableDataHandler can tell whether the answer belongs to this table.
    m_currentTableId = tableId;
    Variables vars = loginVariables();
    vars.append({QStringLiteral("action"), QStringLiteral("getdata")});
    vars.append({QStringLiteral("table_id"), QString::number(tableId)});
    vars.append({QStringLiteral("last_update_date"), QString::number(lastUpdateDate)});
    sendUpdateRequest(vars, &DatabaseController::tableDataHandler);
}

void DatabaseController::tableCreateHandler(const XmlElement &reply)
{
    // Takes the first create_sql element at any depth of the reply. Without one the node is null,
    // and its text is passed on just the same.
    const pugi::xml_node createSql = reply.node().find_node([](pugi::xml_node n) {
        return n.type() == pugi::node_element && qstrcmp(n.name(), "create_sql") == 0;
    });
    runUpdateStatement(
        Xml::text(createSql), StatementSource::Server,
        [this, reply](const SqlConnection::Result &) { tableCreateResult(reply); },
        [this](const SqlConnection::Error &e) { errorHandler(e); });
}

void DatabaseController::tableCreateResult(const XmlElement &reply)
{
    // Built from the reply's own name and id, not from the table list entry that led to the
    // request.
    DBTableReference ref;
    ref.name = Xml::childText(reply.node(), "name");
    ref.id = toInt32(Xml::childText(reply.node(), "id"));
    Model::getInstance().localDBTables.append(ref);
    // The table now exists in the file: keep its reference even if this update fails later, so the next
    // update asks for its data instead of creating it again. Unstored, the update ends here; the model
    // keeps the reference and the next saveDB writes it.
    if (!StorageController::getInstance().saveDB()) {
        tablesNotSaved();
        return;
    }
    // A new table has no stamp, so the request sends 0 as last_update_date.
    requestTableData(ref.id, 0);
}

void DatabaseController::tableDataHandler(const XmlElement &reply)
{
    const pugi::xml_node root = reply.node();
    const qint32 id = toInt32(Xml::childText(root, "id"));
    DBTableReference *ref = getTableReferenceByID(id);
    if (!ref || id != m_currentTableId) {
        // An answer for another table would give that table's stamp to the wrong rows.
        dbServiceError(QStringLiteral("table data answer for table %1, asked for table %2")
                           .arg(Xml::childText(root, "id"))
                           .arg(m_currentTableId));
        return;
    }
    // Stamp and row count stay pending until the COMMIT has succeeded. Put into the reference now,
    // a rolled-back batch would look applied and its data would not be requested again.
    m_pendingDate = toInt32(Xml::childText(root, "date"));
    m_pendingEntries = toInt32(Xml::childText(root, "entries"));
    // Keeps the document behind the nodes of m_currentTableData alive.
    m_tableDataReply = reply;
    m_currentTableData = selectAll(root, "data/sql");
    if (m_currentTableData.empty()) {
        // Nothing to apply and so nothing to verify.
        ref->date = m_pendingDate;
        ref->entries = m_pendingEntries;
        updateNextTable();
        return;
    }
    processTableData();
}

void DatabaseController::processTableData()
{
    // The length is stored separately because the node list is emptied before the last result of
    // the batch arrives.
    m_currentTableDataIndex = 0;
    m_currentTableDataLength = int(m_currentTableData.size());
    if (m_popup)
        m_popup->showMsg(localized("dbProcessing"));
    const quint64 run = m_run;
    // tableDataPause is in seconds, so 0.5 waits 500 ms. The update can be ended or replaced
    // during the wait, hence the check of the run number.
    QTimer::singleShot(qRound(tableDataPause * 1000), Qt::PreciseTimer, this, [this, run] {
        if (isCurrent(run))
            runTableData();
    });
}

void DatabaseController::runTableData()
{
    // The table's statements and its row count go to the connection as one batch, in one transaction:
    // applied together or not at all. Counted as open from here on, so that an update that ends while the
    // batch runs still rolls it back (the ROLLBACK runs after it).
    QStringList statements;
    // One extra place for the row count that closes the batch.
    statements.reserve(qsizetype(m_currentTableData.size()) + 1);
    for (const pugi::xml_node &node : m_currentTableData)
        statements << Xml::text(node);
    const DBTableReference *ref = getTableReferenceByID(m_currentTableId);
    // Counted inside the open transaction, so the number includes the rows just written while they
    // can still be undone.
    statements << QStringLiteral("SELECT COUNT (*) FROM ") + quoteIdentifier(ref ? ref->name : QString());
    m_inTransaction = true;
    const quint64 run = m_run;
    // The batch leaves its transaction open on success. COMMIT is a statement of its own in
    // commitTable, sent after the row count has been compared; that is why the completion callback
    // is empty.
    m_conn->executeBatch(
        statements,
        [this, run](int index, const SqlConnection::Result &r) {
            if (!isCurrent(run))
                return;
            // With three statements, indexes 0 to 2 are theirs and index 3 is the row count.
            if (index < m_currentTableDataLength)
                tableStatementDone();
            else
                tableDataCheckHandler(r);
        },
        [] {},
        [this, run](const SqlConnection::Error &e) {
            if (!isCurrent(run))
                return;
            // The batch has rolled its transaction back itself.
            m_inTransaction = false;
            errorHandler(e);
        });
}

// Moves the progress on by one statement: after 1 of 8 the popup shows 13%, since 12.5 rounds up.
void DatabaseController::tableStatementDone()
{
    ++m_currentTableDataIndex;
    // The popup shows it at most once a frame; the percent is still that of this statement.
    if (m_popup)
        m_popup->showNums(QString::number(percent(m_currentTableDataIndex, m_currentTableDataLength)) +
                          QLatin1Char('%'));
    if (m_currentTableDataIndex == m_currentTableDataLength) {
        // The row count follows; the statements are no longer needed.
        m_currentTableData.clear();
        m_tableDataReply = XmlElement();
    }
}

void DatabaseController::tableDataCheckHandler(const SqlConnection::Result &result)
{
    // Stays -1 unless the result is exactly one row with one column, so a result of another shape
    // does not match an announced count of 0 or more.
    qint32 count = -1;
    if (result.rows.size() == 1 && result.rows.first().size() == 1)
        count = toInt32(result.rows.first().first().toString());
    // The announced number is the size of the whole table after the update, not the number of rows
    // delivered. If it is missing from the reply it reads as 0, which an empty table alone
    // matches.
    if (count != m_pendingEntries) {
        if (m_popup)
            m_popup->showError(localized("error"), QStringLiteral("DB verification error"));
        // The rows do not match what the server announced: undo them and keep the old stamp, so the next
        // update asks for the same data again.
        endUpdate();
        return;
    }
    commitTable();
}

void DatabaseController::commitTable()
{
    // Copied into locals because a new update may overwrite the members before the COMMIT answers.
    const quint64 run = m_run;
    const qint32 tableId = m_currentTableId;
    const qint32 date = m_pendingDate;
    const qint32 entries = m_pendingEntries;
    m_conn->execute(
        QStringLiteral("COMMIT"),
        [this, run, tableId, date, entries](const SqlConnection::Result &) {
            // The rows are in the file now, so their stamp goes with them, even when the update was ended
            // while the COMMIT ran: the next update must not apply the same statements a second time.
            if (DBTableReference *ref = getTableReferenceByID(tableId)) {
                ref->date = date;
                ref->entries = entries;
            }
            if (!isCurrent(run))
                return;
            // Cleared once the COMMIT has succeeded, so an update that ends before that still
            // sends its ROLLBACK.
            m_inTransaction = false;
            updateNextTable();
        },
        [this, run](const SqlConnection::Error &e) {
            // m_inTransaction is still set here, so errorHandler reaches endUpdate and rolls back
            // what could not be committed.
            if (isCurrent(run))
                errorHandler(e);
        });
}

void DatabaseController::updateNextTable()
{
    // The index moves on after a table's commit, or straight away for a table without statements.
    ++m_currentTableIndex;
    if (m_currentTableIndex < int(m_currentTableList.size())) {
        updateTable();
        return;
    }
    dbComplete();
}

// Reached when the last table is done. It stores the table list with the new stamps, shows one
// final message and clears the update's state before listeners are told.
void DatabaseController::dbComplete()
{
    log(QStringLiteral("DatabaseController: dbComplete"));
    Model &model = Model::getInstance();
    // The content update of this chain ran first; its failures decide the final message.
    const bool contentFailed = ContentController::getInstance().hadErrors;
    model.dbReady = true;
    const bool stored = StorageController::getInstance().saveDB();
    if (!stored)
        log(QStringLiteral("DatabaseController: dbComplete ERROR: the table list could not be saved"));
    // One message is shown, the most serious first: a table list that could not be stored, then
    // failed content files, and success when neither happened.
    if (m_popup) {
        if (!stored)
            m_popup->showError(localized("error"), TABLES_NOT_SAVED);
        else if (contentFailed)
            m_popup->showError(localized("error"), localized("contentConnectionError"));
        else
            m_popup->showMsgConfirm(localized("configSuccessHeadline"), localized("configSuccessSubline"));
    }
    // The en-GB format is fixed, so the text does not follow the system's language.
    model.lastUpdate =
        QLocale(QStringLiteral("en-GB")).toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    // Reset before the event goes out: a listener that starts another update would otherwise be
    // taken as replacing this one.
    m_updating = false;
    m_currentTableList.clear();
    m_tableListReply = XmlElement();
    setKeepAwake(false);
    emit databaseEvent(DatabaseEvent{DatabaseEvent::DATA_CHANGED, std::nullopt});
    if (model.requireScreenRefresh)
        model.requestScreenRefresh();
}

void DatabaseController::tablesNotSaved()
{
    log(QStringLiteral("DatabaseController: the table list could not be saved, update ended"));
    // Ended before the message is shown; the created table stays, since it was not part of a
    // transaction this update has open.
    endUpdate();
    if (m_popup)
        m_popup->showError(localized("error"), TABLES_NOT_SAVED);
}

// The common way out of an update that did not finish. It shows no message and leaves dbReady as
// it is, so callers decide both.
void DatabaseController::endUpdate()
{
    // Goes first, while m_inTransaction still tells whether there is anything to undo.
    rollback();
    m_updating = false;
    // Statements and requests still under way answer under the old number and are ignored.
    ++m_run;
    m_currentTableList.clear();
    m_currentTableData.clear();
    m_tableListReply = XmlElement();
    m_tableDataReply = XmlElement();
    setKeepAwake(false);
}

void DatabaseController::rollback()
{
    if (!m_inTransaction || !m_conn)
        return;
    // Cleared before the statement runs, so a second call does not send another ROLLBACK.
    m_inTransaction = false;
    // Reported only in the log: the failure that led here is what the user sees.
    m_conn->execute(
        QStringLiteral("ROLLBACK"), [](const SqlConnection::Result &) {},
        [](const SqlConnection::Error &e) {
            log(QStringLiteral("DatabaseController: SQL Error: ") + e.message + QStringLiteral(" Details: ") +
                e.details + QStringLiteral(" Statement: ") + e.statement);
        });
}

// Runs one statement for the current update. Both callbacks are wrapped, so neither a result nor
// an error reaches an update that has been ended or replaced in the meantime.
void DatabaseController::runUpdateStatement(const QString &sql, StatementSource source,
                                            std::function<void(const SqlConnection::Result &)> onResult,
                                            std::function<void(const SqlConnection::Error &)> onError)
{
    const quint64 run = m_run;
    auto delivered = [this, run, onResult](const SqlConnection::Result &r) {
        if (isCurrent(run))
            onResult(r);
    };
    auto failed = [this, run, onError](const SqlConnection::Error &e) {
        if (isCurrent(run))
            onError(e);
    };
    // Text that came from the server takes the connection's separate entry; the application's own
    // statements go through execute.
    if (source == StatementSource::Server)
        m_conn->executeOutside(sql, delivered, failed);
    else
        m_conn->execute(sql, delivered, failed);
}

// Takes errors from the connection's signal, from update steps and from dropdown lookups.
// Whichever it was, a running update ends and dbReady becomes false.
void DatabaseController::errorHandler(const SqlConnection::Error &error)
{
    // Without a running update the screen may still be held awake: getDBConfig sets that before it
    // waits for the database to open, and a failed opening arrives here.
    if (m_updating)
        endUpdate();
    else
        setKeepAwake(false);
    log(QStringLiteral("DatabaseController: SQL Error: ") + error.message + QStringLiteral(" Details: ") +
        error.details + QStringLiteral(" Statement: ") + error.statement);
    Model::getInstance().dbReady = false;
    if (m_popup)
        m_popup->showError(localized("error"), error.message);
}

// Ends the update after a failed request or an unusable reply. Details go to the log without URL
// queries, which carry the login; the popup gets a general text.
void DatabaseController::dbServiceError(const QString &errorText)
{
    log(QStringLiteral("DatabaseController: dbServiceError: ") + Http::stripUrlQueries(errorText));
    endUpdate();
    Model::getInstance().dbReady = false;
    if (m_popup)
        m_popup->showError(localized("error"),
                           localized("connectionError") + QStringLiteral(" (dbServiceError)"));
}

// ---------------------------------------------------------------------------------------------------------
// Queries

void DatabaseController::search(const QList<DBSearchObject> &searchData, const XmlElement &data)
{
    const pugi::xml_node db = data.node().child("db");
    const pugi::xml_node mode = db.child("mode");
    // Only the exact text "remote" selects the server; a missing mode or another value searches
    // locally.
    if (mode && Xml::text(mode) == QLatin1String("remote"))
        remoteSearch(searchData, data);
    else
        localSearch(searchData, db, data);
}

// Sends the criteria as "s_" plus column name and answers by databaseRemoteEvent, with a result or
// an error. It uses no run number, so an update that starts or ends does not discard its answer.
void DatabaseController::remoteSearch(const QList<DBSearchObject> &searchData, const XmlElement &data)
{
    const QVariant langId = currentLanguageId();
    Variables vars = loginVariables();
    vars.append({QStringLiteral("search_field_id"), Xml::childText(data.node(), "id")});
    // A NULL language id travels as empty text.
    vars.append({QStringLiteral("langID"), langId.isNull() ? QString() : langId.toString()});
    for (const DBSearchObject &criterion : searchData) {
        const QString name = QStringLiteral("s_") + criterion.col;
        // A name occurs once in the query: criteria "Bonn" and then "Kiel" for the column city
        // leave a single s_city=Kiel, in the place of the first.
        auto it = std::find_if(vars.begin(), vars.end(), [&](const Variable &v) { return v.name == name; });
        if (it != vars.end())
            it->value = criterion.searchString;
        else
            vars.append({name, criterion.searchString});
    }
    const QString address = serviceUrl(SEARCH_SCRIPT);
    // The variables hold the search texts and the login digest: no failure line carries the query.
    auto fail = [this](const QString &error) {
        log(QStringLiteral("DatabaseController: remoteSearchError: ") + Http::stripUrlQueries(error));
        emit databaseRemoteEvent(DatabaseRemoteEvent{DatabaseRemoteEvent::REMOTE_SEARCH_ERROR, XmlElement()});
    };
    // The login digest is one of the variables. Answered later, as a sent request would be.
    if (!ServiceController::mayCarryCredentials(QUrl(address))) {
        const QString error =
            QStringLiteral("credentials are sent over https only: ") + Http::loggableUrl(QUrl(address));
        // Delayed to the next turn of the event loop, so the event does not arrive before this
        // method has returned.
        QTimer::singleShot(0, this, [fail, error] { fail(error); });
        return;
    }
    HttpParams query;
    for (const Variable &v : std::as_const(vars))
        query.append({v.name, v.value});
    HttpRequest *request = HttpRequest::get(address, query, this);
    connect(request, &HttpRequest::succeeded, this, [this, fail, request](const QByteArray &body) {
        // An empty answer is a search without results; the screens read a missing document so.
        if (body.trimmed().isEmpty()) {
            emit databaseRemoteEvent(
                DatabaseRemoteEvent{DatabaseRemoteEvent::REMOTE_SEARCH_RESULT, XmlElement()});
            return;
        }
        QString error;
        const XmlElement reply = XmlElement::parse(body, &error);
        if (reply.isNull()) {
            fail(QStringLiteral("reply is not XML: ") + error + QStringLiteral(" url:") + request->loggableUrl());
            return;
        }
        emit databaseRemoteEvent(DatabaseRemoteEvent{DatabaseRemoteEvent::REMOTE_SEARCH_RESULT, reply});
    });
    connect(request, &HttpRequest::failed, this, [fail, request](const QString &error) {
        fail(error + QStringLiteral(" url:") + request->loggableUrl());
    });
    request->start();
}

// Reads the column names of the given tables and passes them on as a map from table name to
// columns. Names the update did not create are left out without an error, so the schema can be
// smaller than the request.
void DatabaseController::withSchema(const QStringList &tables,
                                    std::function<void(const SearchQueryBuilder::Schema &)> onSchema,
                                    std::function<void(const SqlConnection::Error &)> onError)
{
    // Only tables that the update made may be named; SQLite tells their columns. Asked on the connection
    // even when no table qualifies, so every answer keeps the order of the calls.
    QStringList known;
    for (const QString &name : tables) {
        for (const DBTableReference &ref : std::as_const(Model::getInstance().localDBTables)) {
            // Matched without regard to case, but the model's spelling is kept and used as the
            // key. "Cars" and "cars" therefore give one entry.
            if (ref.name.compare(name, Qt::CaseInsensitive) == 0 && !known.contains(ref.name)) {
                known.append(ref.name);
                break;
            }
        }
    }
    QStringList parts;
    QVariantList params;
    for (int i = 0; i < known.size(); ++i) {
        // The number ties a column to its table in the combined result: two tables become SELECT 0
        // … UNION ALL SELECT 1 …, and rows with t = 1 belong to known[1]. The table name is bound
        // as a parameter, not written into the text.
        parts << QStringLiteral("SELECT %1 AS \"t\", \"name\" FROM pragma_table_info(?)").arg(i);
        params << QVariant(known.at(i));
    }
    // Without a table the statement is still valid and returns no rows, which leads to an empty
    // schema.
    const QString sql = parts.isEmpty() ? QStringLiteral("SELECT NULL AS \"t\", NULL AS \"name\" WHERE 0")
                                        : parts.join(QStringLiteral(" UNION ALL "));
    if (!m_conn) {
        // Deferred, so the caller gets the error after its own call has returned, as with an
        // answer from the connection.
        QTimer::singleShot(0, this, [onError, sql] {
            onError(SqlConnection::Error{QStringLiteral("The database is not open"), QString(), sql, 0});
        });
        return;
    }
    m_conn->execute(
        sql, params,
        [known, onSchema](const SqlConnection::Result &r) {
            SearchQueryBuilder::Schema schema;
            for (const QVariantMap &row : r.rows) {
                const int index = row.value(QStringLiteral("t")).toInt();
                // The bounds are checked before the number is used as an index into `known`.
                if (index >= 0 && index < known.size())
                    schema[known.at(index)].append(row.value(QStringLiteral("name")).toString());
            }
            onSchema(schema);
        },
        onError);
}

void DatabaseController::localSearch(const QList<DBSearchObject> &searchData, pugi::xml_node db,
                                     const XmlElement &data)
{
    // Read at the time of the call: a language change while the schema is being fetched does not
    // affect this search.
    const QVariant langId = currentLanguageId();
    // The definition is read again when the columns are known: `data` keeps its document alive.
    withSchema(
        SearchQueryBuilder::tablesOfSearch(db, searchData),
        [this, searchData, data, langId](const SearchQueryBuilder::Schema &schema) {
            const SearchQueryBuilder::Statement s =
                SearchQueryBuilder::search(data.node().child("db"), searchData, langId, schema);
            // A definition the builder refuses is reported like an SQL error, but no statement
            // reaches the database.
            if (!s.isValid()) {
                localSearchErrorHandler(SqlConnection::Error{s.error, QStringLiteral("refused by the search"),
                                                             QString(), 0});
                return;
            }
            log(QStringLiteral("DatabaseController: SQL statement:") + s.text);
            m_conn->execute(
                s.text, s.params,
                [this](const SqlConnection::Result &r) {
                    DatabaseEvent event{DatabaseEvent::SEARCH_RESULT, std::nullopt};
                    // An empty result leaves event.result unset, the form
                    // DBSearchLogic::localAnswer reads as a search without results.
                    if (!r.rows.isEmpty())
                        event.result = r.rows;
                    emit databaseEvent(event);
                },
                [this](const SqlConnection::Error &e) { localSearchErrorHandler(e); });
        },
        [this](const SqlConnection::Error &e) { localSearchErrorHandler(e); });
}

// Milder than errorHandler: a failed search leaves dbReady and a running update untouched.
void DatabaseController::localSearchErrorHandler(const SqlConnection::Error &error)
{
    log(QStringLiteral("DatabaseController: localSearchError: ") + error.message +
        QStringLiteral(" Details: ") + error.details + QStringLiteral(" Statement: ") + error.statement);
    if (m_popup)
        m_popup->showError(localized("error"), error.message);
}

// Fetches the rows of one dropdown, narrowed by the parent's value. It goes through the same two
// steps as a local search, schema first and then the statement, but its errors go to errorHandler.
void DatabaseController::getSearchFieldData(const XmlElement &fieldData, const QString &parentSearchValue)
{
    const QVariant langId = currentLanguageId();
    withSchema(
        SearchQueryBuilder::tablesOfLookup(fieldData.node()),
        [this, fieldData, parentSearchValue, langId](const SearchQueryBuilder::Schema &schema) {
            const SearchQueryBuilder::Statement s =
                SearchQueryBuilder::lookup(fieldData.node(), parentSearchValue, langId, schema);
            if (!s.isValid()) {
                errorHandler(SqlConnection::Error{s.error, QStringLiteral("refused by the lookup"), QString(), 0});
                return;
            }
            m_conn->execute(
                s.text, s.params,
                [this, fieldData](const SqlConnection::Result &r) {
                    // The field's definition goes back with the rows, so a listener can tell which
                    // lookup was answered. An empty list is passed on as it is, without the unset
                    // form used for searches.
                    emit databaseSearchFieldEvent(DatabaseSearchFieldEvent{
                        DatabaseSearchFieldEvent::SEARCH_FIELD_RESULT, r.rows, fieldData});
                },
                [this](const SqlConnection::Error &e) { errorHandler(e); });
        },
        [this](const SqlConnection::Error &e) { errorHandler(e); });
}

// ---------------------------------------------------------------------------------------------------------
// Helpers

QVariant DatabaseController::currentLanguageId() const
{
    const Model &model = Model::getInstance();
    // The selection is checked against the list before at() uses it as an index.
    if (!model.languages || !model.languages->inRange(model.langSelected())) {
        // Binds as NULL: no lookup row has it, so the queries find nothing rather than another language.
        log(QStringLiteral("DatabaseController: no language selected, the language id is NULL"));
        return SearchQueryBuilder::nullInteger();
    }
    // Comes back null when the attribute is not a whole number; that is logged, and the null is
    // passed on to the queries.
    const QVariant id =
        SearchQueryBuilder::wholeNumber(Xml::attr(model.languages->at(model.langSelected()).node(), "lang_id"));
    if (id.isNull())
        log(QStringLiteral("DatabaseController: the selected language has no numeric lang_id"));
    return id;
}

void DatabaseController::setKeepAwake(bool keepAwake)
{
    Runtime::getInstance().setIdleMode(keepAwake ? Runtime::IdleMode::KeepAwake : Runtime::IdleMode::Normal);
}

QString DatabaseController::serviceUrl(const QString &script) const
{
    // The address is kept as the lookup gave it; white space at its ends is no part of it.
    return Model::getInstance().serverURL.trimmed() + script;
}

DatabaseController::Variables DatabaseController::loginVariables() const
{
    const Model &model = Model::getInstance();
    return {{QStringLiteral("user"), EscapeUtil::escape(model.user)},
            {QStringLiteral("pw"), EscapeUtil::escape(model.password)}};
}

QString DatabaseController::quoteIdentifier(const QString &name)
{
    return SearchQueryBuilder::quoteIdentifier(name);
}

// Reads server numbers leniently: "12.9" gives 12, "-2.7" gives -2, and text that is no finite
// number gives 0. Callers cannot tell such a 0 from a real one.
qint32 DatabaseController::toInt32(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    // Out of range wraps as a 32-bit integer conversion does.
    const double wrapped = std::fmod(whole, 4294967296.0);
    // fmod keeps the sign and leaves less than 2^32 in size, so one correction is enough:
    // "3000000000" becomes 3000000000 - 4294967296 = -1294967296, and "4294967301" becomes 5.
    qint64 v = qint64(wrapped);
    if (v > std::numeric_limits<qint32>::max())
        v -= qint64(4294967296LL);
    else if (v < std::numeric_limits<qint32>::min())
        v += qint64(4294967296LL);
    return qint32(v);
}
