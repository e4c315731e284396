#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// The sample customer's database as the customer server hands it to the app: tables described in
// `database.xml` of the data folder, lookup tables with their rows given there, and the contact table
// generated deterministically (same rows on every start). Read-only once loaded, so worker threads share it.
class SampleDatabase
{
public:
    struct Table
    {
        int id = 0;
        QString name;
        qint32 date = 0;
        QString createSql;
        QStringList columns;
        QList<QVariantList> rows; // qint64 for whole numbers, QString for texts
    };

    // Replies hold at most this many rows; more give code 1001.
    static constexpr int MAX_REMOTE_RESULTS = 25;

    bool load(const QString &path, QString *error);
    const QList<Table> &tables() const { return m_tables; }
    const Table *tableById(int id) const;
    const Table *tableByName(const QString &name) const;

    // Statements that bring a table from `lastUpdate` to its current state: none when the stamp is current,
    // otherwise a DELETE followed by one INSERT per row. `badSql` puts a failing statement third.
    QStringList statements(const Table &table, qint64 lastUpdate, bool badSql) const;
    static QString sqlLiteral(const QVariant &v);

    // Remote search: criteria are (column, value) of the contact table; text columns match when they contain
    // the value (case-insensitive), number columns when equal. Lookup ids come back as texts of `langId`.
    // Returns the reply XML.
    QByteArray remoteSearch(const QList<QPair<QString, QString>> &criteria, int langId) const;
    // The contact row (column -> text, lookups as ids) whose badge code equals `code`; empty when none.
    QHash<QString, QString> contactByBadge(const QString &code) const;
    QString lookupValue(const QString &column, qint64 lid, int langId) const;

private:
    QList<Table> m_tables;
    // lookup table of a contact column ("country" -> "lang_lookup_country")
    QHash<QString, QString> m_lookupOf;
    // (table, lid, lang) -> value
    QHash<QString, QString> m_lookupValues;
};
