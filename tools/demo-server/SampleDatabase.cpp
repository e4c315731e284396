/*
 * Builds an in-memory database from an XML description and serves it as SQL statements, as a
 * search reply or as a single contact. load() comes first: it reads the lookup tables row by row,
 * collects regions and industries on the way, and then generates the contacts from them with a
 * seeded random generator. Contacts hold lookup ids; the maps filled in load() turn these into
 * text in the wanted language when a search reply is written. The query methods are const and only
 * read what load() left behind.
 */
#include "SampleDatabase.h"

#include "utils/XmlUtil.h"

#include <QFile>
#include <QXmlStreamWriter>
#include <random>

namespace {

// What makes a generated contact fit its country. `lid` is compared with Region::country, so it
// has to equal the parent_lid used by the region rows of the database file.
struct CountryStyle
{
    qint64 lid;
    const char *phone;
    QStringList legalForms;
    QStringList firstNames;
    QStringList lastNames;
    QStringList streets;
    // True puts the house number before the street, as in "12 High Street"; false gives
    // "Hauptstraße 12".
    bool numberFirst;
};

// Word lists for plausible European trade-fair visitors. Names are common given and family names;
// companies are invented from neutral parts, so no real firm is named.
QList<CountryStyle> countryStyles()
{
    // This list is shared by the styles with lid 1, 2 and 3, so a change here alters the contacts
    // of all three.
    const QStringList deFirst = {QStringLiteral("Anna"),  QStringLiteral("Lukas"),  QStringLiteral("Marie"),
                                 QStringLiteral("Jonas"), QStringLiteral("Sophie"), QStringLiteral("Felix"),
                                 QStringLiteral("Lea"),   QStringLiteral("Paul"),   QStringLiteral("Jürgen"),
                                 QStringLiteral("Käthe"), QStringLiteral("Sören"),  QStringLiteral("Hannah")};
    const QStringList deLast = {
        QStringLiteral("Müller"),   QStringLiteral("Schmidt"), QStringLiteral("Schneider"),
        QStringLiteral("Fischer"),  QStringLiteral("Weber"),   QStringLiteral("Becker"),
        QStringLiteral("Hoffmann"), QStringLiteral("Schäfer"), QStringLiteral("Koch"),
        QStringLiteral("Richter"),  QStringLiteral("Weiß"),    QStringLiteral("Groß")};
    const QStringList deStreets = {QStringLiteral("Hauptstraße"), QStringLiteral("Bahnhofstraße"),
                                   QStringLiteral("Gartenweg"), QStringLiteral("Industriestraße"),
                                   QStringLiteral("Am Mühlbach")};
    // The first style is also the fallback for a country without a style of its own. No word list
    // may be empty, because generateContacts() takes a random number modulo the size of the list.
    return {
        {1,
         "+49",
         {QStringLiteral("GmbH"), QStringLiteral("AG"), QStringLiteral("GmbH & Co. KG")},
         deFirst,
         deLast,
         deStreets,
         false},
        {2,
         "+43",
         {QStringLiteral("GmbH"), QStringLiteral("AG")},
         deFirst,
         deLast,
         {QStringLiteral("Ringstraße"), QStringLiteral("Lindengasse"), QStringLiteral("Kaiserweg")},
         false},
        {3,
         "+41",
         {QStringLiteral("AG"), QStringLiteral("GmbH"), QStringLiteral("SA")},
         deFirst,
         {QStringLiteral("Meier"), QStringLiteral("Keller"), QStringLiteral("Brunner"),
          QStringLiteral("Frei"), QStringLiteral("Zürcher")},
         {QStringLiteral("Seestrasse"), QStringLiteral("Dorfstrasse"), QStringLiteral("Rue du Lac")},
         false},
        {4,
         "+33",
         {QStringLiteral("SAS"), QStringLiteral("SARL"), QStringLiteral("SA")},
         {QStringLiteral("Camille"), QStringLiteral("Léa"), QStringLiteral("Hugo"), QStringLiteral("Chloé"),
          QStringLiteral("Théo"), QStringLiteral("Manon"), QStringLiteral("Gaël")},
         {QStringLiteral("Martin"), QStringLiteral("Bernard"), QStringLiteral("Dubois"),
          QStringLiteral("Lefèvre"), QStringLiteral("Girard"), QStringLiteral("Roux"),
          QStringLiteral("Faure")},
         {QStringLiteral("rue des Lilas"), QStringLiteral("avenue Victor Hugo"),
          QStringLiteral("boulevard de la Gare"), QStringLiteral("place de l'Église")},
         true},
        {5,
         "+44",
         {QStringLiteral("Ltd"), QStringLiteral("plc"), QStringLiteral("LLP")},
         {QStringLiteral("Oliver"), QStringLiteral("Amelia"), QStringLiteral("Harry"), QStringLiteral("Isla"),
          QStringLiteral("George"), QStringLiteral("Siobhan"), QStringLiteral("Rhys")},
         {QStringLiteral("Smith"), QStringLiteral("Jones"), QStringLiteral("O'Brien"),
          QStringLiteral("Taylor"), QStringLiteral("O'Neill"), QStringLiteral("Davies"),
          QStringLiteral("Evans")},
         {QStringLiteral("High Street"), QStringLiteral("Station Road"), QStringLiteral("King's Lane"),
          QStringLiteral("Mill Close")},
         true},
        {6,
         "+31",
         {QStringLiteral("B.V."), QStringLiteral("N.V.")},
         {QStringLiteral("Daan"), QStringLiteral("Emma"), QStringLiteral("Sem"), QStringLiteral("Julia"),
          QStringLiteral("Lotte")},
         {QStringLiteral("de Jong"), QStringLiteral("Jansen"), QStringLiteral("de Vries"),
          QStringLiteral("van Dijk"), QStringLiteral("Bakker")},
         {QStringLiteral("Kerkstraat"), QStringLiteral("Dorpsweg"), QStringLiteral("Molenlaan")},
         false},
        {7,
         "+39",
         {QStringLiteral("S.r.l."), QStringLiteral("S.p.A.")},
         {QStringLiteral("Giulia"), QStringLiteral("Lorenzo"), QStringLiteral("Niccolò"),
          QStringLiteral("Chiara"), QStringLiteral("Matteo")},
         {QStringLiteral("Rossi"), QStringLiteral("Bianchi"), QStringLiteral("Esposito"),
          QStringLiteral("Ricci"), QStringLiteral("Colombo")},
         {QStringLiteral("Via Roma"), QStringLiteral("Via Garibaldi"), QStringLiteral("Corso Italia")},
         false},
        {8,
         "+34",
         {QStringLiteral("S.L."), QStringLiteral("S.A.")},
         {QStringLiteral("Lucía"), QStringLiteral("Hugo"), QStringLiteral("Martín"), QStringLiteral("Sofía"),
          QStringLiteral("Iñigo")},
         {QStringLiteral("García"), QStringLiteral("Fernández"), QStringLiteral("López"),
          QStringLiteral("Martínez"), QStringLiteral("Núñez")},
         {QStringLiteral("Calle Mayor"), QStringLiteral("Avenida de la Paz"),
          QStringLiteral("Calle del Sol")},
         false},
        {9,
         "+48",
         {QStringLiteral("Sp. z o.o."), QStringLiteral("S.A.")},
         {QStringLiteral("Zofia"), QStringLiteral("Jakub"), QStringLiteral("Łukasz"),
          QStringLiteral("Małgorzata"), QStringLiteral("Wojciech")},
         {QStringLiteral("Nowak"), QStringLiteral("Kowalski"), QStringLiteral("Wiśniewska"),
          QStringLiteral("Wójcik"), QStringLiteral("Zieliński")},
         {QStringLiteral("ul. Długa"), QStringLiteral("ul. Kwiatowa"), QStringLiteral("al. Jerozolimskie")},
         false},
        {10,
         "+46",
         {QStringLiteral("AB")},
         {QStringLiteral("Björn"), QStringLiteral("Elsa"), QStringLiteral("Åsa"), QStringLiteral("Lars"),
          QStringLiteral("Maja")},
         {QStringLiteral("Andersson"), QStringLiteral("Johansson"), QStringLiteral("Lindqvist"),
          QStringLiteral("Söderberg"), QStringLiteral("Nyström")},
         {QStringLiteral("Storgatan"), QStringLiteral("Kungsvägen"), QStringLiteral("Skolgatan")},
         false},
        {11,
         "+359",
         {QStringLiteral("OOD"), QStringLiteral("EOOD"), QStringLiteral("AD")},
         {QStringLiteral("Иван"), QStringLiteral("Мария"), QStringLiteral("Георги"), QStringLiteral("Елена"),
          QStringLiteral("Димитър")},
         {QStringLiteral("Петров"), QStringLiteral("Иванова"), QStringLiteral("Димитров"),
          QStringLiteral("Николова"), QStringLiteral("Георгиев")},
         {QStringLiteral("ул. Витоша"), QStringLiteral("бул. България"), QStringLiteral("ул. Раковски")},
         false},
    };
}

// Size and order of this list and the next are part of the generated data: an entry is picked by a
// random number modulo the size, so adding or moving a name changes the contacts that a given seed
// produces.
const QStringList COMPANY_PARTS = {
    QStringLiteral("Alder"),    QStringLiteral("Birkenfeld"), QStringLiteral("Corvin"),
    QStringLiteral("Dalmann"),  QStringLiteral("Eschen"),     QStringLiteral("Falkner"),
    QStringLiteral("Granit"),   QStringLiteral("Helios"),     QStringLiteral("Iris"),
    QStringLiteral("Jura"),     QStringLiteral("Kestrel"),    QStringLiteral("Lumen"),
    QStringLiteral("Meridian"), QStringLiteral("Nordwind"),   QStringLiteral("Orion"),
    QStringLiteral("Pollux"),   QStringLiteral("Quarz"),      QStringLiteral("Riva"),
    QStringLiteral("Solace"),   QStringLiteral("Tellur"),     QStringLiteral("Umbra"),
    QStringLiteral("Vega"),     QStringLiteral("Wendel"),     QStringLiteral("Yarrow"),
    QStringLiteral("Zenith")};
const QStringList COMPANY_CORES = {
    QStringLiteral("Analytics"),           QStringLiteral("Labortechnik"),     QStringLiteral("Instruments"),
    QStringLiteral("Messtechnik"),         QStringLiteral("BioSystems"),       QStringLiteral("Photonics"),
    QStringLiteral("Materials"),           QStringLiteral("Robotics"),         QStringLiteral("Diagnostics"),
    QStringLiteral("Cleanroom Solutions"), QStringLiteral("Präzisionsgeräte"), QStringLiteral("Scientific")};

// The order must match the values that generateContacts() appends to a row. "id" has to stay
// first, since remoteSearch() writes column 0 under a different name and starts its loop at 1.
const QStringList CONTACT_COLUMNS = {
    QStringLiteral("id"),      QStringLiteral("customer_no"), QStringLiteral("badge"),
    QStringLiteral("company"), QStringLiteral("first_name"),  QStringLiteral("last_name"),
    QStringLiteral("email"),   QStringLiteral("phone"),       QStringLiteral("street"),
    QStringLiteral("zip"),     QStringLiteral("city"),        QStringLiteral("country"),
    QStringLiteral("region"),  QStringLiteral("industry")};

// ASCII form of a name for e-mail addresses: accents dropped, a few letters spelled out, Cyrillic
// transliterated.
QString slug(const QString &s)
{
    // Letters such as "ß" and "ł" have no decomposition into a base letter and an accent, so they
    // need an entry here. Keys are lower case because the input is lowered before the lookup.
    static const QHash<QChar, QString> spelled = {
        {u'ß', QStringLiteral("ss")}, {u'ł', QStringLiteral("l")},  {u'æ', QStringLiteral("ae")},
        {u'ø', QStringLiteral("o")},  {u'а', QStringLiteral("a")},  {u'б', QStringLiteral("b")},
        {u'в', QStringLiteral("v")},  {u'г', QStringLiteral("g")},  {u'д', QStringLiteral("d")},
        {u'е', QStringLiteral("e")},  {u'ж', QStringLiteral("zh")}, {u'з', QStringLiteral("z")},
        {u'и', QStringLiteral("i")},  {u'й', QStringLiteral("y")},  {u'к', QStringLiteral("k")},
        {u'л', QStringLiteral("l")},  {u'м', QStringLiteral("m")},  {u'н', QStringLiteral("n")},
        {u'о', QStringLiteral("o")},  {u'п', QStringLiteral("p")},  {u'р', QStringLiteral("r")},
        {u'с', QStringLiteral("s")},  {u'т', QStringLiteral("t")},  {u'у', QStringLiteral("u")},
        {u'ф', QStringLiteral("f")},  {u'х', QStringLiteral("h")},  {u'ц', QStringLiteral("ts")},
        {u'ч', QStringLiteral("ch")}, {u'ш', QStringLiteral("sh")}, {u'щ', QStringLiteral("sht")},
        {u'ъ', QStringLiteral("a")},  {u'ь', QStringLiteral("")},   {u'ю', QStringLiteral("yu")},
        {u'я', QStringLiteral("ya")}};
    QString out;
    // Decomposition splits "ü" into "u" and a combining mark. The mark is neither ASCII nor in the
    // table and is dropped, so "Müller" becomes "muller".
    for (QChar c : s.toLower().normalized(QString::NormalizationForm_D)) {
        if (c.unicode() < 128) {
            // Blanks and punctuation vanish as well: "O'Brien" gives "obrien" and "de Jong" gives
            // "dejong".
            if (c.isLetterOrNumber())
                out.append(c);
        } else if (auto it = spelled.constFind(c); it != spelled.constEnd()) {
            out.append(it.value());
        }
    }
    return out;
}

// A row of the region lookup, reduced to what the generator needs. `country` is the parent_lid of
// that row, and `cities` may be empty, in which case the contact gets an empty city.
struct Region
{
    qint64 lid;
    qint64 country;
    QStringList cities;
};

// The same arguments give the same contacts on each run. This rests on the order of the pick()
// calls: one more call, or two calls swapped, shifts the random sequence and changes the values
// after it. `regions` must not be empty and `industries` must be above 0, which load() checks
// before it calls this.
QList<QVariantList> generateContacts(int count, quint32 seed, const QList<Region> &regions, int industries)
{
    std::mt19937 rng(seed);
    // The sequence of mt19937 is fixed by the C++ standard, while the results of the standard
    // distributions may differ between libraries; the plain modulo keeps the data the same
    // everywhere. n must not be 0, as that would divide by zero.
    auto pick = [&rng](qsizetype n) { return qsizetype(rng() % quint32(n)); };
    const QList<CountryStyle> styles = countryStyles();
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const Region &region = regions.at(pick(regions.size()));
        // Starts with the fallback and is replaced when a style has the country of the region.
        const CountryStyle *style = &styles.first();
        for (const CountryStyle &s : styles) {
            if (s.lid == region.country)
                style = &s;
        }
        const QString first = style->firstNames.at(pick(style->firstNames.size()));
        const QString last = style->lastNames.at(pick(style->lastNames.size()));
        const QString part = COMPANY_PARTS.at(pick(COMPANY_PARTS.size()));
        const QString core = COMPANY_CORES.at(pick(COMPANY_CORES.size()));
        const QString company =
            part + u' ' + core + u' ' + style->legalForms.at(pick(style->legalForms.size()));
        // "Alder" and "Cleanroom Solutions" give "aldercleanroomsolutions.example". The top-level
        // domain "example" is reserved, so no generated address can belong to a real mailbox.
        const QString domain = slug(part + core) + QStringLiteral(".example");
        QString local = slug(first) + u'.' + slug(last);
        // Two non-empty parts and the dot make at least three characters, so a shorter result
        // means that a name left nothing after slug(). The seventh contact would then be
        // "contact7".
        if (local.size() < 3)
            local = QStringLiteral("contact%1").arg(i);
        const QString street = style->streets.at(pick(style->streets.size()));
        const QString number = QString::number(1 + pick(180));
        // No random number is drawn for a region without cities.
        const QString city =
            region.cities.isEmpty() ? QString() : region.cities.at(pick(region.cities.size()));
        // Values follow the order of CONTACT_COLUMNS. The first contact gets customer number
        // C100001 and badge V26-000001. Numbers are stored as qint64 so that sqlLiteral() leaves
        // them unquoted and remoteSearch() compares them as ids. The postal code lies between 1000
        // and 99998 and is text, padded to five digits, so 1000 becomes "01000". The industry is
        // drawn from 1 up to the number of industry rows, so their lids should run from 1 without
        // gaps to be resolvable.
        rows.append({qint64(i), QStringLiteral("C%1").arg(100000 + i),
                     QStringLiteral("V26-%1").arg(i, 6, 10, QChar(u'0')), company, first, last,
                     local + u'@' + domain,
                     QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(style->phone))
                         .arg(10 + pick(890))
                         .arg(100000 + pick(8999999)),
                     style->numberFirst ? number + u' ' + street : street + u' ' + number,
                     QStringLiteral("%1").arg(1000 + pick(98999), 5, 10, QChar(u'0')), city, region.country,
                     region.lid, qint64(1 + pick(industries))});
    }
    return rows;
}

// Joins the three parts of a lookup into one hash key. The slashes keep numbers apart: lid 1 with
// language 12 ends in "1/12", lid 11 with language 2 in "11/2".
QString key(const QString &table, qint64 lid, int lang)
{
    return table + u'/' + QString::number(lid) + u'/' + QString::number(lang);
}

} // namespace

bool SampleDatabase::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    const QByteArray text = file.readAll();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.constData(), size_t(text.size()));
    if (!parsed) {
        *error = path + QStringLiteral(": ") + Xml::qs(parsed.description());
        return false;
    }
    Xml::normalizeWhitespace(doc);
    // Reached only after a successful parse, so an unreadable or malformed file leaves the tables
    // of an earlier load in place.
    m_tables.clear();
    QList<Region> regions;
    int industries = 0;
    // The order must match the values appended for each "v" element below.
    const QStringList lookupColumns = {QStringLiteral("lid"), QStringLiteral("lang_id"),
                                       QStringLiteral("value"), QStringLiteral("parent_lid"),
                                       QStringLiteral("order_id")};
    // Generation waits until all tables are read, because the region and industry lookups may come
    // after the contact table in the file.
    pugi::xml_node generated;
    for (pugi::xml_node t : doc.document_element().children("table")) {
        Table table;
        table.id = t.attribute("id").as_int();
        table.name = Xml::attr(t, "name");
        table.date = qint32(t.attribute("date").as_llong());
        table.createSql = Xml::childText(t, "create_sql");
        const QString lookupFor = Xml::attr(t, "lookup_for");
        // Maps a contact column, such as "region", to the table that explains its ids.
        // lookupValue() and remoteSearch() depend on this entry.
        if (!lookupFor.isEmpty())
            m_lookupOf.insert(lookupFor, table.name);
        // The presence of the attribute counts, not its value. The table is appended now, still
        // without columns and rows, to keep its place in the order of the file.
        if (t.attribute("generate")) {
            generated = t;
            m_tables.append(table);
            continue;
        }
        table.columns = lookupColumns;
        for (pugi::xml_node row : t.children("row")) {
            const qint64 lid = row.attribute("lid").as_llong();
            const qint64 parent = row.attribute("parent_lid").as_llong();
            const qint64 order = row.attribute("order_id").as_llong();
            // Each translation becomes a table row of its own: one "row" element with texts in two
            // languages gives two rows that share lid, parent and order. The text also goes into
            // the hash, so that lookupValue() need not search the table.
            for (pugi::xml_node v : row.children("v")) {
                const int lang = v.attribute("lang_id").as_int();
                const QString value = Xml::text(v);
                table.rows.append({lid, qint64(lang), value, parent, order});
                m_lookupValues.insert(key(table.name, lid, lang), value);
            }
            // Cities are separated by "|", and empty pieces are skipped, so "A||B" gives two
            // cities.
            if (lookupFor == u"region")
                regions.append({lid, parent, Xml::attr(row, "cities").split(u'|', Qt::SkipEmptyParts)});
            // Counts "row" elements, not translations; the sum is the upper limit for the industry
            // id of a contact.
            if (lookupFor == u"industry")
                ++industries;
        }
        m_tables.append(table);
    }
    if (generated) {
        if (regions.isEmpty() || industries == 0) {
            *error = QStringLiteral("database.xml: the contact table needs the region and industry lookups");
            return false;
        }
        // Looked up only now that m_tables no longer grows, since appending could move its
        // elements and leave a pointer dangling. The search always finds the table, as it was
        // appended above with the same id.
        Table *target = nullptr;
        for (Table &t : m_tables) {
            if (t.id == generated.attribute("id").as_int())
                target = &t;
        }
        target->columns = CONTACT_COLUMNS;
        // Without the attributes, 1000 contacts are generated from seed 1.
        target->rows = generateContacts(generated.attribute("rows").as_int(1000),
                                        generated.attribute("seed").as_uint(1), regions, industries);
    }
    return true;
}

// Gives nullptr for an unknown id. The pointer leads into m_tables, so it must not be kept across
// another load().
const SampleDatabase::Table *SampleDatabase::tableById(int id) const
{
    for (const Table &t : m_tables) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

// Names are compared case-sensitively. The result has the same limits as that of tableById().
const SampleDatabase::Table *SampleDatabase::tableByName(const QString &name) const
{
    for (const Table &t : m_tables) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// Integers are written bare; other values become quoted text with each single quote doubled, so
// O'Brien turns into 'O''Brien'.
QString SampleDatabase::sqlLiteral(const QVariant &v)
{
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toLongLong());
    QString s = v.toString();
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// The update is all or nothing: a client whose date equals that of the table gets no statements,
// any other gets the full content.
QStringList SampleDatabase::statements(const Table &table, qint64 lastUpdate, bool badSql) const
{
    QStringList out;
    // Tests for equality, not for age, so a client date later than that of the table also triggers
    // a full transfer.
    if (lastUpdate == table.date)
        return out;
    // Old rows go first, so that running the list again does not leave duplicates.
    out.append(QStringLiteral("DELETE FROM ") + table.name);
    const QString head = QStringLiteral("INSERT INTO ") + table.name + QStringLiteral(" (") +
                         table.columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (");
    for (const QVariantList &row : table.rows) {
        QStringList values;
        for (const QVariant &v : row)
            values.append(sqlLiteral(v));
        out.append(head + values.join(QStringLiteral(", ")) + u')');
        // The size is 2 right after the DELETE and the first INSERT, so the failing statement
        // becomes the third one. Appending it raises the size, hence it is added once, and valid
        // statements can follow it. A table without rows gets none.
        if (badSql && out.size() == 2)
            out.append(QStringLiteral("INSERT INTO no_such_table_in_the_sample (x) VALUES (1)"));
    }
    return out;
}

// Goes from the column to its lookup table and from there to the text. An id or language without
// an entry gives an empty string.
QString SampleDatabase::lookupValue(const QString &column, qint64 lid, int langId) const
{
    return m_lookupValues.value(key(m_lookupOf.value(column), lid, langId));
}

// Returns an XML document in both cases, either with matching contacts as "item" elements or with
// a code and a message. The checks run before any item is written, so an error reply never
// contains partial results. A contact must meet all criteria.
QByteArray SampleDatabase::remoteSearch(const QList<QPair<QString, QString>> &criteria, int langId) const
{
    QByteArray buffer;
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("result"));
    const Table *contacts = tableByName(QStringLiteral("contacts"));
    // Finishes the document: writeEndDocument() closes the open "result" element, so callers must
    // return at once and write nothing more.
    auto fail = [&](const char *code, const QString &msg) {
        w.writeTextElement(QStringLiteral("code"), QLatin1String(code));
        w.writeTextElement(QStringLiteral("msg"), msg);
        w.writeEndDocument();
        return buffer;
    };
    if (!contacts)
        return fail("1004", QStringLiteral("No searchable table in this database."));
    if (criteria.isEmpty())
        return fail("1003", QStringLiteral("No search criteria given."));
    // Column names are resolved to indexes before the scan, so an unknown column is reported even
    // if no contact would match.
    QList<QPair<int, QString>> where;
    for (const auto &[col, value] : criteria) {
        const int index = contacts->columns.indexOf(col);
        if (index < 0)
            return fail("1002", QStringLiteral("Unknown search column: ") + col);
        where.append({index, value});
    }
    // Points to the rows instead of copying them, which works because the table does not change
    // during this call.
    QList<const QVariantList *> found;
    for (const QVariantList &row : contacts->rows) {
        bool match = true;
        for (const auto &[index, value] : where) {
            const QVariant &cell = row.at(index);
            // Ids must match as a whole, otherwise a search for 1 would also find 10 and 11. Text
            // matches anywhere and in any case, so "mül" finds "Müller", and an empty value
            // matches every text cell.
            if (cell.typeId() == QMetaType::LongLong)
                match = match && cell.toString() == value.trimmed();
            else
                match = match && cell.toString().contains(value, Qt::CaseInsensitive);
        }
        if (match)
            found.append(&row);
    }
    // Exactly MAX_REMOTE_RESULTS matches are still delivered; one more gives the error with the
    // real number found.
    if (found.size() > MAX_REMOTE_RESULTS)
        return fail("1001",
                    QStringLiteral("Too many results (%1), please narrow the search.").arg(found.size()));
    for (const QVariantList *row : std::as_const(found)) {
        w.writeStartElement(QStringLiteral("item"));
        w.writeTextElement(QStringLiteral("contacts_id"), row->at(0).toString());
        // Starts at 1 because the id has already been written as "contacts_id".
        for (int i = 1; i < contacts->columns.size(); ++i) {
            const QString &col = contacts->columns.at(i);
            const QVariant &cell = row->at(i);
            // Lookup columns are sent as text in the requested language, although a search
            // criterion on such a column is compared with the id.
            const bool isLookup = m_lookupOf.contains(col);
            w.writeTextElement(col, isLookup ? lookupValue(col, cell.toLongLong(), langId) : cell.toString());
        }
        w.writeEndElement();
    }
    w.writeEndDocument();
    return buffer;
}

// Surrounding blanks and case are ignored, so " v26-000001 " finds the first contact. An empty
// hash means that nobody has this badge, which SampleData::scanReply() turns into its message.
QHash<QString, QString> SampleDatabase::contactByBadge(const QString &code) const
{
    QHash<QString, QString> out;
    const Table *contacts = tableByName(QStringLiteral("contacts"));
    if (!contacts)
        return out;
    const int badge = contacts->columns.indexOf(QStringLiteral("badge"));
    for (const QVariantList &row : contacts->rows) {
        if (row.at(badge).toString().compare(code.trimmed(), Qt::CaseInsensitive) == 0) {
            // Unlike remoteSearch(), this leaves lookup columns as their numeric ids in text form.
            for (int i = 0; i < contacts->columns.size(); ++i)
                out.insert(contacts->columns.at(i), row.at(i).toString());
            break;
        }
    }
    return out;
}
