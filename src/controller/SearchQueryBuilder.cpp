/*
 * Turns an XML search definition and the user's criteria into SQLite SELECT texts with bound
 * parameters; it does not run them. search() and lookup() check the names they use against the
 * schema, and the first one that fails ends the composition with a refused() statement. The schema
 * therefore has to cover what tablesOfSearch() or tablesOfLookup() lists, or existing tables are
 * refused as unknown. Placeholders are positional, so `params` must follow the order of the
 * question marks in the text.
 */
#include "controller/SearchQueryBuilder.h"

#include "utils/XmlUtil.h"

#include <QSet>

#include <cmath>

namespace {

// SQLite folds the case of ASCII letters only when it compares identifiers.
QString asciiFolded(const QString &name)
{
    // QString::toLower() would also fold letters such as Ä and so match names that SQLite keeps
    // apart; here "ÄB" becomes "Äb".
    QString out = name;
    for (QChar &c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

const QStringList *columnsOf(const SearchQueryBuilder::Schema &schema, const QString &table)
{
    const QString key = asciiFolded(table);
    // The hash is keyed by exact spelling, so a match that ignores case needs this scan. The
    // result points into `schema` and is valid only while that stays alive and unchanged; null
    // means that the table is unknown.
    for (auto it = schema.cbegin(); it != schema.cend(); ++it) {
        if (asciiFolded(it.key()) == key)
            return &it.value();
    }
    return nullptr;
}

bool hasColumn(const QStringList &columns, const QString &col)
{
    const QString key = asciiFolded(col);
    for (const QString &c : columns) {
        if (asciiFolded(c) == key)
            return true;
    }
    return false;
}

QList<pugi::xml_node> select(pugi::xml_node root, const char *xpath)
{
    // The path is evaluated relative to `root`, and a null root gives an empty list.
    QList<pugi::xml_node> out;
    if (!root)
        return out;
    for (const pugi::xpath_node &n : root.select_nodes(xpath))
        out.append(n.node());
    return out;
}

// The non-empty lang_lookup_table elements at any depth under view/detail, in document order.
QList<pugi::xml_node> detailLookups(pugi::xml_node db)
{
    QList<pugi::xml_node> out;
    for (pugi::xml_node detail : select(db, "view/detail")) {
        for (pugi::xml_node lookup : Xml::descendants(detail, "lang_lookup_table")) {
            if (!Xml::text(lookup).isEmpty())
                out.append(lookup);
        }
    }
    return out;
}

QString qualified(const QString &table, const QString &col)
{
    return SearchQueryBuilder::quoteIdentifier(table) + QLatin1Char('.') +
           SearchQueryBuilder::quoteIdentifier(col);
}

SearchQueryBuilder::Statement refused(const QString &why)
{
    SearchQueryBuilder::Statement s;
    s.error = why;
    return s;
}

QString noSuchTable(const QString &table)
{
    return QStringLiteral("no such table: ") + table;
}

QString noSuchColumn(const QString &table, const QString &col)
{
    return QStringLiteral("no such column: ") + table + QLatin1Char('.') + col;
}

} // namespace

QString SearchQueryBuilder::quoteIdentifier(const QString &name)
{
    // Doubling keeps an inner quote from ending the identifier: a"b becomes "a""b".
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QVariant SearchQueryBuilder::nullInteger()
{
    // A null that still carries the integer type, unlike a default-constructed QVariant, which has
    // no type at all.
    return QVariant(QMetaType::fromType<qlonglong>());
}

QVariant SearchQueryBuilder::wholeNumber(const QString &text)
{
    bool ok = false;
    // " 42 " gives 42. "12.5", an empty text and a number too large for 64 bits fail the
    // conversion and give the null integer.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : nullInteger();
}

qint64 SearchQueryBuilder::maxResults(pugi::xml_node db)
{
    bool ok = false;
    const double v = Xml::childText(db, "max_results").trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return 0;
    // Far beyond any list a screen could show; keeps the limit + 1 in range.
    return qint64(std::trunc(std::min(v, 2147483647.0)));
}

QStringList SearchQueryBuilder::tablesOfSearch(pugi::xml_node db, const QList<DBSearchObject> &criteria)
{
    QStringList out;
    // Duplicates are found by exact spelling, so two spellings that differ only in case are both
    // listed; columnsOf() ignores case when it looks them up.
    auto add = [&out](const QString &name) {
        if (!name.isEmpty() && !out.contains(name))
            out.append(name);
    };
    for (pugi::xml_node table : select(db, "tables/table"))
        add(Xml::childText(table, "name"));
    for (pugi::xml_node lookup : detailLookups(db))
        add(Xml::text(lookup));
    // Detail columns and criteria may name tables that are not searched. With their schema at
    // hand, search() can tell such a table from one that does not exist.
    for (pugi::xml_node column : select(db, "view/detail/column"))
        add(Xml::childText(column, "table"));
    for (const DBSearchObject &c : criteria)
        add(c.table);
    return out;
}

QStringList SearchQueryBuilder::tablesOfLookup(pugi::xml_node searchfield)
{
    const QString name = Xml::childText(searchfield, "lang_lookup_table");
    return name.isEmpty() ? QStringList() : QStringList{name};
}

SearchQueryBuilder::Statement SearchQueryBuilder::search(pugi::xml_node db,
                                                         const QList<DBSearchObject> &criteria,
                                                         const QVariant &langId, const Schema &schema)
{
    // The searched tables stand under their own names; criteria and detail columns name them.
    QStringList tables;
    // Holds the folded names for comparison, while `tables` keeps the spelling of the definition
    // for the statement.
    QSet<QString> tableKeys;
    for (pugi::xml_node table : select(db, "tables/table")) {
        const QString name = Xml::childText(table, "name");
        const QStringList *columns = columnsOf(schema, name);
        if (!columns)
            return refused(noSuchTable(name));
        // Every searched table contributes its id to the result, so a table without that column
        // cannot be used.
        if (!hasColumn(*columns, QStringLiteral("id")))
            return refused(noSuchColumn(name, QStringLiteral("id")));
        // Searched tables get no alias, so a second entry of the same table would make its column
        // names ambiguous.
        if (tableKeys.contains(asciiFolded(name)))
            return refused(QStringLiteral("table searched twice: ") + name);
        tableKeys.insert(asciiFolded(name));
        tables.append(name);
    }
    if (tables.isEmpty())
        return refused(QStringLiteral("no table to search"));
    // Returns the reason for a refusal, or an empty string when the column may be used. The later
    // dereference relies on `tableKeys` holding only names that columnsOf() has found in the
    // schema.
    auto checkDataColumn = [&](const QString &table, const QString &col) -> QString {
        if (!tableKeys.contains(asciiFolded(table)))
            return columnsOf(schema, table) ? QStringLiteral("table not searched: ") + table
                                            : noSuchTable(table);
        if (!hasColumn(*columnsOf(schema, table), col))
            return noSuchColumn(table, col);
        return QString();
    };

    // Every use of a lookup table is an entry of its own under an alias that no searched table has, so
    // two detail columns over the same lookup never make its columns ambiguous.
    QHash<size_t, QString> aliasOfLookup;
    QStringList lookupEntries;
    int aliasNumber = 0;
    for (pugi::xml_node lookup : detailLookups(db)) {
        const QString name = Xml::text(lookup);
        const QStringList *columns = columnsOf(schema, name);
        if (!columns)
            return refused(noSuchTable(name));
        // The three columns serve the join, the language filter and the displayed text, in this
        // order.
        for (const char *col : {"lid", "lang_id", "value"}) {
            if (!hasColumn(*columns, QLatin1String(col)))
                return refused(noSuchColumn(name, QLatin1String(col)));
        }
        QString alias;
        // The counter runs on across lookups, so aliases do not repeat. If a searched table is
        // called LOOKUP_1, the first alias becomes lookup_2.
        do
            alias = QStringLiteral("lookup_%1").arg(++aliasNumber);
        while (tableKeys.contains(asciiFolded(alias)));
        // The hash identifies the node itself, so the same element reached again through its
        // column below finds its alias, even when several lookups name the same table.
        aliasOfLookup.insert(lookup.hash_value(), alias);
        lookupEntries << quoteIdentifier(name) + QStringLiteral(" AS ") + quoteIdentifier(alias);
    }

    QStringList columns;
    // A table "contacts" returns its id as "contacts_id", which keeps the ids of several tables
    // apart.
    for (const QString &table : std::as_const(tables))
        columns << qualified(table, QStringLiteral("id")) + QStringLiteral(" AS ") +
                       quoteIdentifier(table + QStringLiteral("_id"));
    QStringList conditions;
    QVariantList params;
    // Kept apart from `params` because detail columns are handled before the criteria, but their
    // conditions come after them in the text.
    QVariantList languageParams;
    QStringList languageConditions;
    for (pugi::xml_node column : select(db, "view/detail/column")) {
        const QString col = Xml::childText(column, "col");
        const QString table = Xml::childText(column, "table");
        const pugi::xml_node lookup = column.child("lang_lookup_table");
        // The alias is also empty for a lookup element without text, since detailLookups() skips
        // those; the column is then selected directly.
        const QString alias = lookup ? aliasOfLookup.value(lookup.hash_value()) : QString();
        const QString why = checkDataColumn(table, col);
        if (!why.isEmpty())
            return refused(why);
        if (alias.isEmpty()) {
            columns << qualified(table, col) + QStringLiteral(" AS ") + quoteIdentifier(col);
            continue;
        }
        columns << qualified(alias, QStringLiteral("value")) + QStringLiteral(" AS ") + quoteIdentifier(col);
        // The data column holds the lid, and the language condition picks its translation. As this
        // is an inner join, a row appears only if the lookup has an entry for its lid in `langId`.
        languageConditions << qualified(table, col) + QStringLiteral(" = ") +
                                  qualified(alias, QStringLiteral("lid"));
        languageConditions << qualified(alias, QStringLiteral("lang_id")) + QStringLiteral(" = ?");
        languageParams << langId;
    }

    for (const DBSearchObject &criterion : criteria) {
        const QString why = checkDataColumn(criterion.table, criterion.col);
        if (!why.isEmpty())
            return refused(why);
        const QString target = qualified(criterion.table, criterion.col);
        // The search string of a dropdown is a number to be matched exactly; text that is no whole
        // number binds NULL, and the search then finds no rows.
        if (criterion.type == QLatin1String("Dropdown")) {
            conditions << target + QStringLiteral(" = ?");
            params << wholeNumber(criterion.searchString);
            continue;
        }
        // "left" turns "ton" into "%ton", which finds values ending in "ton". Any wildcard setting
        // other than the three below adds no percent sign.
        QString pattern = criterion.searchString;
        if (criterion.wildcard == QLatin1String("left"))
            pattern.prepend(QLatin1Char('%'));
        else if (criterion.wildcard == QLatin1String("right"))
            pattern.append(QLatin1Char('%'));
        else if (criterion.wildcard == QLatin1String("both"))
            pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
        conditions << target + QStringLiteral(" LIKE ?");
        params << QVariant(pattern);
    }
    // Both lists are extended in the same order, criteria first. With one text criterion and one
    // lookup column the parameters are the pattern, the language id and finally the limit.
    conditions << languageConditions;
    params << languageParams;

    QStringList from;
    for (const QString &table : std::as_const(tables))
        from << quoteIdentifier(table);
    from << lookupEntries;
    Statement s;
    s.text = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
             from.join(QStringLiteral(", "));
    if (!conditions.isEmpty())
        s.text += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // One row past the limit tells "too many" without reading a huge result whole.
    s.text += QStringLiteral(" LIMIT ?");
    s.params = params;
    // Must be the last parameter, as LIMIT is the last placeholder. A maximum of 50 asks for 51
    // rows; an absent maximum counts as 0 and asks for one.
    s.params << QVariant(qlonglong(maxResults(db) + 1));
    return s;
}

SearchQueryBuilder::Statement SearchQueryBuilder::lookup(pugi::xml_node searchfield,
                                                         const QString &parentSearchValue,
                                                         const QVariant &langId, const Schema &schema)
{
    const QString name = Xml::childText(searchfield, "lang_lookup_table");
    const QStringList *columns = columnsOf(schema, name);
    if (!columns)
        return refused(noSuchTable(name));
    // parent_lid is required only when a parent value is given, so a lookup table without that
    // column still serves a criterion that has no parent.
    QStringList needed{QStringLiteral("lang_id"), QStringLiteral("value"), QStringLiteral("order_id")};
    if (!parentSearchValue.isEmpty())
        needed << QStringLiteral("parent_lid");
    for (const QString &col : std::as_const(needed)) {
        if (!hasColumn(*columns, col))
            return refused(noSuchColumn(name, col));
    }
    const QString table = quoteIdentifier(name);
    Statement s;
    // With a single table no alias is needed and the columns are qualified by its own name.
    // Entries whose value is NULL or empty are left out.
    s.text = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
             qualified(name, QStringLiteral("lang_id")) + QStringLiteral(" = ? AND ") +
             qualified(name, QStringLiteral("value")) + QStringLiteral(" IS NOT NULL AND ") +
             qualified(name, QStringLiteral("value")) + QStringLiteral(" <> ''");
    s.params << langId;
    // The same test as for `needed` above; the two must stay alike, or parent_lid would be used
    // without having been checked.
    if (!parentSearchValue.isEmpty()) {
        s.text +=
            QStringLiteral(" AND ") + qualified(name, QStringLiteral("parent_lid")) + QStringLiteral(" = ?");
        s.params << wholeNumber(parentSearchValue);
    }
    s.text += QStringLiteral(" ORDER BY ") + qualified(name, QStringLiteral("order_id")) +
              QStringLiteral(", ") + qualified(name, QStringLiteral("value"));
    return s;
}
