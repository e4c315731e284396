#pragma once

#include "controller/SearchQueryBuilder.h"
#include "events/DatabaseEvent.h"
#include "events/DatabaseRemoteEvent.h"
#include "events/DatabaseSearchFieldEvent.h"
#include "platform/SqlConnection.h"
#include "utils/XmlUtil.h"
#include "vo/DBSearchObject.h"
#include "vo/DBTableReference.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class ServicePopup;

// Owns the local SQL database ("db.db" in the folder "db" of the application storage folder): its one
// connection, the update that brings the local tables to the server's state, and the local and remote
// queries of the database search.
class DatabaseController : public QObject
{
    Q_OBJECT
public:
    static DatabaseController &getInstance();

    // Opens the connection; with getConfig the update starts once it is open.
    void init(bool getConfig = false);
    // Starts the update (table list, creations, data, row-count checks, end of the synchronisation chain).
    void getDBConfig();
    // Closes the connection, deletes the database file, empties the table list, clears dbEnabled and dbReady.
    void clearDB();
    // Disposes the status popup and creates a fresh one.
    void resetPopup();

    // One search for a "dbsearch" field element: remote when its db/mode reads "remote", else local.
    // Answers with databaseEvent (SEARCH_RESULT) or databaseRemoteEvent.
    void search(const QList<DBSearchObject> &searchData, const XmlElement &data);
    // The options of a dropdown criterion (`searchfield` element) from its lookup table, optionally only
    // the children of the parent row `parentSearchValue`. Answers with databaseSearchFieldEvent.
    void getSearchFieldData(const XmlElement &fieldData, const QString &parentSearchValue = QString());

    // The first reference in localDBTables with that id; nullptr when none.
    DBTableReference *getTableReferenceByID(qint32 id);

    ServicePopup *popup() const;
    SqlConnection *connection() const { return m_conn; }
    QString databasePath() const { return m_dbPath; }
    bool isUpdating() const { return m_updating; }

    // Identifier quoting for SQL composed from names that come from replies or search definitions.
    static QString quoteIdentifier(const QString &name);
    // Text to 32-bit integer: a fraction is cut, a text that is not a number gives 0.
    static qint32 toInt32(const QString &text);

    // The pause before the first statement of each table's data, in seconds; tests set it to 0.
    double tableDataPause = 0.1;

signals:
    void databaseEvent(const DatabaseEvent &event);
    void databaseRemoteEvent(const DatabaseRemoteEvent &event);
    void databaseSearchFieldEvent(const DatabaseSearchFieldEvent &event);

private:
    DatabaseController();

    struct Variable
    {
        QString name;
        QString value;
    };
    using Variables = QList<Variable>;

    // Connection notifications.
    void openHandler();
    void closeHandler();

    // The update, step by step.
    void sendUpdateRequest(const Variables &variables,
                           void (DatabaseController::*handler)(const XmlElement &));
    void getDBConfigHandler(const XmlElement &reply);
    void updateTable();
    void requestTableData(qint32 tableId, qint32 lastUpdateDate);
    void tableCreateHandler(const XmlElement &reply);
    void tableCreateResult(const XmlElement &reply);
    void tableDataHandler(const XmlElement &reply);
    void processTableData();
    // Runs the table's statements and its row count as one batch of the connection.
    void runTableData();
    void tableStatementDone();
    void tableDataCheckHandler(const SqlConnection::Result &result);
    void commitTable();
    void updateNextTable();
    void dbComplete();
    // Ends the update after a failure: rolls back an open transaction and returns the idle mode to normal.
    void endUpdate();
    // A failed saveDB during the update: logged, the update ends with the error.
    void tablesNotSaved();
    void rollback();

    void errorHandler(const SqlConnection::Error &error);
    void dbServiceError(const QString &errorText);

    void localSearch(const QList<DBSearchObject> &searchData, pugi::xml_node db, const XmlElement &data);
    // Reads the columns of those of `tables` that localDBTables lists, then calls onSchema with them.
    void withSchema(const QStringList &tables, std::function<void(const SearchQueryBuilder::Schema &)> onSchema,
                    std::function<void(const SqlConnection::Error &)> onError);
    void remoteSearch(const QList<DBSearchObject> &searchData, const XmlElement &data);
    void localSearchErrorHandler(const SqlConnection::Error &error);

    // The lang_id of the selected language as a bound value; NULL when none is selected (logged).
    QVariant currentLanguageId() const;
    void setKeepAwake(bool keepAwake);
    QString serviceUrl(const QString &script) const;
    Variables loginVariables() const;

    // Who wrote a statement of the update: the server's statements may not control transactions or pragmas.
    enum class StatementSource
    {
        Own,
        Server
    };
    // Runs a statement of the current update; handlers of an update that has ended are not called.
    void runUpdateStatement(const QString &sql, StatementSource source,
                            std::function<void(const SqlConnection::Result &)> onResult,
                            std::function<void(const SqlConnection::Error &)> onError);
    bool isCurrent(quint64 run) const { return m_updating && run == m_run; }

    SqlConnection *m_conn = nullptr;
    QString m_dbPath;
    QPointer<ServicePopup> m_popup;

    // Update state.
    bool m_updating = false;
    quint64 m_run = 0;
    bool m_getConfigOnOpen = false;
    bool m_initAfterClose = false;
    bool m_deleteAfterClose = false;
    bool m_inTransaction = false;
    std::vector<pugi::xml_node> m_currentTableList;
    XmlElement m_tableListReply;
    int m_currentTableIndex = 0;
    XmlElement m_tableDataReply;
    std::vector<pugi::xml_node> m_currentTableData;
    int m_currentTableDataIndex = 0;
    int m_currentTableDataLength = 0;
    // The table the data answer is for, and its new stamp and row count, taken over once verified.
    qint32 m_currentTableId = 0;
    qint32 m_pendingDate = 0;
    qint32 m_pendingEntries = 0;
};
