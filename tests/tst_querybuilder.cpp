/*
 * Composes search and lookup statements from small XML definitions and compares the SQL text, the
 * bound values or the error message exactly. The helpers detail() and definition() build the XML,
 * sampleSchema() supplies the known tables and columns, and the data rows feed them to
 * SearchQueryBuilder. Accepted and refused searches have separate test functions, while the lookup
 * test covers both through an error column. The helpers keep no state, so a row depends on nothing
 * but its own data. Since the text is compared character by character, a change in spacing,
 * quoting or order of the composed SQL needs the rows changed too.
 */
#include "controller/SearchQueryBuilder.h"
#include "utils/XmlUtil.h"

#include <QTest>

// The statements of the database search, composed from definitions without a database: names are checked
// against the schema handed in, quoted, and every value is bound.
class TestQueryBuilder : public QObject
{
    Q_OBJECT

    using Schema = SearchQueryBuilder::Schema;

    // Maps each table to its columns. The odd entries serve particular rows: a"b has names with a
    // quote and a blank, no_lid lacks the lid and parent_lid columns that lookups use, and
    // lookup_1 has the very name the builder gives to its first alias. The language tables have no
    // id column, so they cannot be searched themselves.
    static Schema sampleSchema()
    {
        return {
            {QStringLiteral("contacts"),
             {"id", "company", "last_name", "city", "country", "region", "industry"}},
            {QStringLiteral("lang_lookup_country"), {"lid", "lang_id", "value", "parent_lid", "order_id"}},
            {QStringLiteral("lang_lookup_region"), {"lid", "lang_id", "value", "parent_lid", "order_id"}},
            {QStringLiteral("a\"b"), {"id", "x y", "q\"c"}},
            {QStringLiteral("no_lid"), {"lang_id", "value", "order_id"}},
            {QStringLiteral("lookup_1"), {"id"}}};
    }

    // A null lookup leaves the element out, while an empty but non-null one would still write an
    // empty element. The names go in unescaped, so they must not contain < or &.
    static QString detail(const QString &col, const QString &table, const QString &lookup = QString())
    {
        QString out = QStringLiteral("<column><col>%1</col><table>%2</table>").arg(col, table);
        if (!lookup.isNull())
            out += QStringLiteral("<lang_lookup_table>%1</lang_lookup_table>").arg(lookup);
        return out + QStringLiteral("</column>");
    }

    // The table names are escaped here, but details and extra are ready-made markup and go in as
    // they are. Extra lands directly under the root, before the tables, which is where max_results
    // is put.
    static XmlElement definition(const QStringList &tables, const QString &details, const QString &extra = {})
    {
        QString text = QStringLiteral("<db>") + extra + QStringLiteral("<tables>");
        for (const QString &t : tables)
            text += QStringLiteral("<table><name>%1</name></table>").arg(t.toHtmlEscaped());
        text += QStringLiteral("</tables><view><detail>") + details + QStringLiteral("</detail></view></db>");
        const XmlElement db = XmlElement::parse(text);
        return db;
    }

private slots:
    void search_statementAndValues_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QList<DBSearchObject>>("criteria");
        QTest::addColumn<QVariant>("langId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("params");

        // Stands in the expected values wherever the builder must bind NULL in place of a number.
        const QVariant nullInt = SearchQueryBuilder::nullInteger();
        // The wildcard "both" turns ab into %ab%. The dropdown ignores its wildcard: it compares
        // with = and binds the text "3" as the number 3. The limit is bound as one more than
        // max_results, so 50 gives 51. The id of the searched table leads the column list although
        // no detail asks for it.
        QTest::newRow("text-both-and-dropdown")
            << QStringList{"contacts"} << detail("company", "contacts") << "<max_results>50</max_results>"
            << QList<DBSearchObject>{{"contacts", "company", "ab", "TextInput", "both"},
                                     {"contacts", "country", "3", "Dropdown", "both"}}
            << QVariant(2)
            << "SELECT \"contacts\".\"id\" AS \"contacts_id\", \"contacts\".\"company\" AS \"company\" FROM "
               "\"contacts\" WHERE \"contacts\".\"company\" LIKE ? AND \"contacts\".\"country\" = ? LIMIT ?"
            << QVariantList{"%ab%", qlonglong(3), qlonglong(51)};
        // "left" puts the % in front and "right" puts it behind; "none" and the unknown word
        // "middle" add nothing. A % or _ already in the value is kept, so a% becomes %a% and b_
        // becomes b_%. Without max_results the maximum counts as 0, which binds a limit of 1.
        QTest::newRow("wildcards-left-right-none-other")
            << QStringList{"contacts"} << QString() << QString()
            << QList<DBSearchObject>{{"contacts", "company", "a%", "TextInput", "left"},
                                     {"contacts", "company", "b_", "TextInput", "right"},
                                     {"contacts", "city", "c", "TextInput", "none"},
                                     {"contacts", "city", "d", "TextInput", "middle"}}
            << QVariant(2)
            << "SELECT \"contacts\".\"id\" AS \"contacts_id\" FROM \"contacts\" WHERE "
               "\"contacts\".\"company\" "
               "LIKE ? AND \"contacts\".\"company\" LIKE ? AND \"contacts\".\"city\" LIKE ? AND "
               "\"contacts\".\"city\" LIKE ? LIMIT ?"
            << QVariantList{"%a%", "b_%", "c", "d", qlonglong(1)};
        // A quote inside a name is doubled, so a"b is written as "a""b", also within the alias for
        // its id. The max_results text x is not a number and counts as 0, hence the limit of 1.
        QTest::newRow("odd-names-quoted")
            << QStringList{"a\"b"} << detail("x y", "a\"b") + detail("q\"c", "a\"b")
            << "<max_results>x</max_results>"
            << QList<DBSearchObject>{{"a\"b", "x y", "v", "TextInput", "none"}} << QVariant(1)
            << "SELECT \"a\"\"b\".\"id\" AS \"a\"\"b_id\", \"a\"\"b\".\"x y\" AS \"x y\", "
               "\"a\"\"b\".\"q\"\"c\" AS "
               "\"q\"\"c\" FROM \"a\"\"b\" WHERE \"a\"\"b\".\"x y\" LIKE ? LIMIT ?"
            << QVariantList{"v", qlonglong(1)};
        // Both columns are translated through the same lookup table. With one shared alias,
        // country and region would have to equal the same lid, and rows where they differ would be
        // lost. The language 4 is bound once for each alias, and the values follow the order of
        // the question marks, with the limit 9 + 1 = 10 last.
        QTest::newRow("same-lookup-twice-two-aliases")
            << QStringList{"contacts"}
            << detail("country", "contacts", "lang_lookup_country") +
                   detail("region", "contacts", "lang_lookup_country")
            << "<max_results>9</max_results>" << QList<DBSearchObject>{} << QVariant(4)
            << "SELECT \"contacts\".\"id\" AS \"contacts_id\", \"lookup_1\".\"value\" AS \"country\", "
               "\"lookup_2\".\"value\" AS \"region\" FROM \"contacts\", \"lang_lookup_country\" AS "
               "\"lookup_1\", "
               "\"lang_lookup_country\" AS \"lookup_2\" WHERE \"contacts\".\"country\" = "
               "\"lookup_1\".\"lid\" AND "
               "\"lookup_1\".\"lang_id\" = ? AND \"contacts\".\"region\" = \"lookup_2\".\"lid\" AND "
               "\"lookup_2\".\"lang_id\" = ? LIMIT ?"
            << QVariantList{4, 4, qlonglong(10)};
        // A searched table is already called lookup_1, so the alias moves on to lookup_2.
        // Otherwise two entries in FROM would answer to one name and the column references would
        // be ambiguous.
        QTest::newRow("alias-never-a-searched-table")
            << QStringList{"contacts", "lookup_1"} << detail("country", "contacts", "lang_lookup_country")
            << QString() << QList<DBSearchObject>{} << QVariant(2)
            << "SELECT \"contacts\".\"id\" AS \"contacts_id\", \"lookup_1\".\"id\" AS \"lookup_1_id\", "
               "\"lookup_2\".\"value\" AS \"country\" FROM \"contacts\", \"lookup_1\", "
               "\"lang_lookup_country\" AS "
               "\"lookup_2\" WHERE \"contacts\".\"country\" = \"lookup_2\".\"lid\" AND "
               "\"lookup_2\".\"lang_id\" = ? "
               "LIMIT ?"
            << QVariantList{2, qlonglong(1)};
        // The condition stays in the text and NULL is bound to it. In SQL an equality with NULL is
        // true for no row, so a missing language gives an empty result and not rows in mixed
        // languages.
        QTest::newRow("no-language-binds-null")
            << QStringList{"contacts"} << detail("country", "contacts", "lang_lookup_country") << QString()
            << QList<DBSearchObject>{} << nullInt
            << "SELECT \"contacts\".\"id\" AS \"contacts_id\", \"lookup_1\".\"value\" AS \"country\" FROM "
               "\"contacts\", \"lang_lookup_country\" AS \"lookup_1\" WHERE \"contacts\".\"country\" = "
               "\"lookup_1\".\"lid\" AND \"lookup_1\".\"lang_id\" = ? LIMIT ?"
            << QVariantList{nullInt, qlonglong(1)};
        // The text begins with a digit, but the whole of it must be a number. It therefore binds
        // NULL and matches nothing, where taking the leading 3 would have searched for a different
        // value than the one given.
        QTest::newRow("dropdown-lid-not-a-number-binds-null")
            << QStringList{"contacts"} << QString() << QString()
            << QList<DBSearchObject>{{"contacts", "country", "3 OR 1=1", "Dropdown", "none"}} << QVariant(2)
            << "SELECT \"contacts\".\"id\" AS \"contacts_id\" FROM \"contacts\" WHERE "
               "\"contacts\".\"country\" = ? "
               "LIMIT ?"
            << QVariantList{nullInt, qlonglong(1)};
        // The SQL text is the same as for an ordinary company name. The value is bound as it is,
        // so its quotes need no doubling.
        QTest::newRow("injection-stays-a-value")
            << QStringList{"contacts"} << QString() << QString()
            << QList<DBSearchObject>{{"contacts", "company", "x' OR '1'='1", "TextInput", "none"}}
            << QVariant(2)
            << "SELECT \"contacts\".\"id\" AS \"contacts_id\" FROM \"contacts\" WHERE "
               "\"contacts\".\"company\" "
               "LIKE ? LIMIT ?"
            << QVariantList{"x' OR '1'='1", qlonglong(1)};
    }

    void search_statementAndValues()
    {
        QFETCH(QStringList, tables);
        QFETCH(QString, details);
        QFETCH(QString, extra);
        QFETCH(QList<DBSearchObject>, criteria);
        QFETCH(QVariant, langId);
        QFETCH(QString, text);
        QFETCH(QVariantList, params);
        const XmlElement db = definition(tables, details, extra);
        const auto s = SearchQueryBuilder::search(db.node(), criteria, langId, sampleSchema());
        // Shows the builder's own message if the search was refused, which says more than a
        // differing text.
        QVERIFY2(s.isValid(), qPrintable(s.error));
        QCOMPARE(s.text, text);
        // Sizes are compared before the loop, which indexes both lists by the expected count.
        QCOMPARE(s.params.size(), params.size());
        for (int i = 0; i < params.size(); ++i) {
            // A null number converts to 0, so comparing values alone could let a bound 0 pass for
            // NULL.
            QCOMPARE(s.params.at(i).isNull(), params.at(i).isNull());
            QCOMPARE(s.params.at(i), params.at(i));
        }
    }

    void search_refusesNamesOutsideTheSchema_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QList<DBSearchObject>>("criteria");
        QTest::addColumn<QString>("error");
        // The messages repeat a name just as the definition spells it.
        QTest::newRow("unknown-table") << QStringList{"sqlite_master"} << QString() << QList<DBSearchObject>{}
                                       << "no such table: sqlite_master";
        // The text is looked up as one whole name. As the schema has no such table, it is refused
        // and never reaches the statement.
        QTest::newRow("injected-table-name")
            << QStringList{"contacts\" WHERE 1=1 --"} << QString() << QList<DBSearchObject>{}
            << "no such table: contacts\" WHERE 1=1 --";
        QTest::newRow("unknown-detail-column")
            << QStringList{"contacts"} << detail("password", "contacts") << QList<DBSearchObject>{}
            << "no such column: contacts.password";
        QTest::newRow("unknown-criterion-column")
            << QStringList{"contacts"} << QString()
            << QList<DBSearchObject>{{"contacts", "1) OR (1", "x", "TextInput", "both"}}
            << "no such column: contacts.1) OR (1";
        // This table and its column are in the schema, yet the criterion is refused: the table is
        // not among those searched, so its column would refer to a table missing from FROM.
        QTest::newRow("criterion-table-not-searched")
            << QStringList{"contacts"} << QString()
            << QList<DBSearchObject>{{"lang_lookup_region", "value", "x", "TextInput", "both"}}
            << "table not searched: lang_lookup_region";
        QTest::newRow("unknown-lookup") << QStringList{"contacts"} << detail("country", "contacts", "nothere")
                                        << QList<DBSearchObject>{} << "no such table: nothere";
        // The join compares with the lookup's lid, so having lang_id and value is not enough.
        QTest::newRow("lookup-without-lid")
            << QStringList{"contacts"} << detail("country", "contacts", "no_lid") << QList<DBSearchObject>{}
            << "no such column: no_lid.lid";
        // The column list starts with the id of each searched table, which makes id a required
        // column.
        QTest::newRow("table-without-id")
            << QStringList{"lang_lookup_region"} << QString() << QList<DBSearchObject>{}
            << "no such column: lang_lookup_region.id";
        QTest::newRow("no-table") << QStringList{} << QString() << QList<DBSearchObject>{}
                                  << "no table to search";
        // Table names are compared without regard to ASCII case, so CONTACTS is contacts again.
        // The message names the second spelling.
        QTest::newRow("table-twice") << QStringList{"contacts", "CONTACTS"} << QString()
                                     << QList<DBSearchObject>{} << "table searched twice: CONTACTS";
    }

    void search_refusesNamesOutsideTheSchema()
    {
        QFETCH(QStringList, tables);
        QFETCH(QString, details);
        QFETCH(QList<DBSearchObject>, criteria);
        QFETCH(QString, error);
        const XmlElement db = definition(tables, details);
        const auto s = SearchQueryBuilder::search(db.node(), criteria, QVariant(2), sampleSchema());
        QVERIFY(!s.isValid());
        QCOMPARE(s.error, error);
        // A refused search leaves no partial SQL behind that a caller could run by mistake.
        QVERIFY(s.text.isEmpty());
    }

    void search_namesMatchWithoutAsciiCase()
    {
        // SQLite resolves names so; the text keeps the definition's spelling.
        const XmlElement db = definition({"Contacts"}, detail("COMPANY", "Contacts"));
        const auto s = SearchQueryBuilder::search(db.node(), {}, QVariant(1), sampleSchema());
        QVERIFY2(s.isValid(), qPrintable(s.error));
        // With neither criteria nor lookups the statement has no WHERE at all. The schema spells
        // these names in lower case, and they are still found.
        QCOMPARE(s.text,
                 QStringLiteral("SELECT \"Contacts\".\"id\" AS \"Contacts_id\", \"Contacts\".\"COMPANY\" AS "
                                "\"COMPANY\" FROM \"Contacts\" LIMIT ?"));
    }

    void tablesOfSearch_listsEveryNamedTableOnce()
    {
        const XmlElement db =
            definition({"contacts"}, detail("country", "contacts", "lang_lookup_country") +
                                         detail("region", "contacts", "lang_lookup_country"));
        // Searched tables come first, then lookup tables, then those of the criteria;
        // lang_lookup_country is used by two columns but listed once. No schema is passed, so
        // names are not checked here: "other" is listed although the sample schema lacks it.
        QCOMPARE(SearchQueryBuilder::tablesOfSearch(db.node(), {{"other", "c", "x", "TextInput", "none"}}),
                 (QStringList{"contacts", "lang_lookup_country", "other"}));
    }

    void lookup_statementAndValues_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QVariant>("langId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("error");
        // Common start of the accepted statements. Rows with a null or empty value are filtered
        // out, as they have no text to show.
        const QString all = QStringLiteral(
            "SELECT * FROM \"lang_lookup_region\" WHERE \"lang_lookup_region\".\"lang_id\" = ? AND "
            "\"lang_lookup_region\".\"value\" IS NOT NULL AND \"lang_lookup_region\".\"value\" <> ''");
        // Kept apart from the start because the parent condition, if there is one, goes between
        // the two.
        const QString order =
            QStringLiteral(" ORDER BY \"lang_lookup_region\".\"order_id\", \"lang_lookup_region\".\"value\"");
        const QVariant nullInt = SearchQueryBuilder::nullInteger();
        // An empty parent leaves the parent condition out, so rows under all parents are listed.
        QTest::newRow("all-rows") << "lang_lookup_region"
                                  << "" << QVariant(2) << all + order << QVariantList{2} << "";
        // Blanks around the parent are ignored: " 7 " binds the number 7, after the language.
        QTest::newRow("children") << "lang_lookup_region"
                                  << " 7 " << QVariant(2)
                                  << all + " AND \"lang_lookup_region\".\"parent_lid\" = ?" + order
                                  << QVariantList{2, qlonglong(7)} << "";
        // The parent condition remains and gets NULL, so no row matches. Dropping the condition
        // would list the rows of all parents instead.
        QTest::newRow("parent-not-a-number") << "lang_lookup_region"
                                             << "7; DROP TABLE contacts" << QVariant(2)
                                             << all + " AND \"lang_lookup_region\".\"parent_lid\" = ?" + order
                                             << QVariantList{2, nullInt} << "";
        QTest::newRow("no-language") << "lang_lookup_region"
                                     << "" << nullInt << all + order << QVariantList{nullInt} << "";
        QTest::newRow("unknown-table")
            << "sqlite_schema"
            << "" << QVariant(2) << "" << QVariantList{} << "no such table: sqlite_schema";
        // The parent "4" brings in the parent_lid column, which this table lacks. The missing lid
        // does not matter, as a lookup statement does not use it.
        QTest::newRow("missing-column")
            << "no_lid"
            << "4" << QVariant(2) << "" << QVariantList{} << "no such column: no_lid.parent_lid";
    }

    void lookup_statementAndValues()
    {
        QFETCH(QString, table);
        QFETCH(QString, parent);
        QFETCH(QVariant, langId);
        QFETCH(QString, text);
        QFETCH(QVariantList, params);
        QFETCH(QString, error);
        const XmlElement field = XmlElement::parse(
            QStringLiteral("<searchfield><lang_lookup_table>%1</lang_lookup_table></searchfield>")
                .arg(table.toHtmlEscaped()));
        const auto s = SearchQueryBuilder::lookup(field.node(), parent, langId, sampleSchema());
        // The rows that must succeed expect an empty error, so this line checks acceptance as well
        // as the message.
        QCOMPARE(s.error, error);
        QCOMPARE(s.text, text);
        QCOMPARE(s.params.size(), params.size());
        for (int i = 0; i < params.size(); ++i) {
            QCOMPARE(s.params.at(i).isNull(), params.at(i).isNull());
            QCOMPARE(s.params.at(i), params.at(i));
        }
    }

    void wholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<qlonglong>("value");
        // The value column counts only where isNull is false; the null rows carry 0 as a filler.
        QTest::newRow("plain") << "42" << false << qlonglong(42);
        QTest::newRow("blanks") << " -3 " << false << qlonglong(-3);
        // A fraction is not rounded or cut: 1.5 gives null, neither 1 nor 2.
        QTest::newRow("fraction") << "1.5" << true << qlonglong(0);
        QTest::newRow("empty") << "" << true << qlonglong(0);
        QTest::newRow("trailing-sql") << "1 OR 1=1" << true << qlonglong(0);
    }

    void wholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNull);
        QFETCH(qlonglong, value);
        const QVariant v = SearchQueryBuilder::wholeNumber(text);
        QCOMPARE(v.isNull(), isNull);
        if (!isNull)
            QCOMPARE(v.toLongLong(), value);
    }
};

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestQueryBuilder)
#include "tst_querybuilder.moc"
