#pragma once

#include "vo/DBSearchObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <pugixml.hpp>

// Composes the statements of the database search from a search definition and the user's criteria.
//
// Table and column names come from the server's templates. A name is used only when it names a table of the
// local database and a column that SQLite reports for that table (the schema handed in); it then stands in
// the text quoted by quoteIdentifier(). Every value (typed text, chosen lid, language id, row limit) is a
// bound parameter.
class SearchQueryBuilder
{
public:
    // The local tables that may be named, each with its columns as SQLite reports them (PRAGMA table_info).
    using Schema = QHash<QString, QStringList>;

    struct Statement
    {
        QString text;
        QVariantList params;
        // Why no statement could be composed ("" when it could); the text is then empty.
        QString error;
        bool isValid() const { return error.isEmpty(); }
    };

    // The table names a search or a lookup would name, in the order of first use (duplicates once).
    static QStringList tablesOfSearch(pugi::xml_node db, const QList<DBSearchObject> &criteria);
    static QStringList tablesOfLookup(pugi::xml_node searchfield);

    // One SELECT over the definition `db`: the `id` of every searched table as "<name>_id", every detail
    // column under its `col` (a lookup's `value` in the language `langId` where it names one), the criteria
    // in order, at most max_results + 1 rows. Every lookup use joins under an alias of its own.
    static Statement search(pugi::xml_node db, const QList<DBSearchObject> &criteria, const QVariant &langId,
                            const Schema &schema);
    // The rows of the criterion's lookup table in the language `langId` with a value, optionally only the
    // children of `parentSearchValue`, ordered by order_id, then value.
    static Statement lookup(pugi::xml_node searchfield, const QString &parentSearchValue,
                            const QVariant &langId, const Schema &schema);

    // A name as an SQL identifier: in double quotes, inner double quotes doubled. Never passes a name
    // through bare, whatever it looks like.
    static QString quoteIdentifier(const QString &name);
    // A whole number (optionally signed, surrounding blanks ignored) as a bound integer; anything else binds
    // NULL, which equals nothing.
    static QVariant wholeNumber(const QString &text);
    static QVariant nullInteger();
    // The definition's max_results: not a number or absent counts as 0.
    static qint64 maxResults(pugi::xml_node db);
};
