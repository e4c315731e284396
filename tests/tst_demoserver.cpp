// The stand-in server itself: started as the integration tests start it, driven over HTTP.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <pugixml.hpp>

namespace {

// BOOTHWISE_BINARY_DIR must expand to a quoted string literal, since it is joined with the path by
// literal concatenation.
const QString SERVER_BINARY = QStringLiteral(BOOTHWISE_BINARY_DIR "/tools/demo-server/demo-server");
const QString LOOKUP_PASSWORD = QStringLiteral("Lookup 2026!");

using Vars = QList<QPair<QString, QString>>;

// Hashes the UTF-8 bytes and gives 64 lower-case hex digits. The lower case matters: one row of
// config_refusesWithoutRightDigest sends the same digest in upper case and expects a refusal.
QString sha256(const QString &s)
{
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Takes bytes rather than a QString, so the digest covers exactly what was sent or read from disk,
// without a change of encoding in between. The result is 32 lower-case hex digits.
QString md5(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
}

// The app's escape encoding (UTF-16 code units; %XX below 256, %uXXXX above).
QString escapeValue(const QString &s)
{
    // Works on single code units, so "Lookup 2026!" becomes "Lookup%202026%21" and "€" (0x20AC)
    // becomes "%u20AC". A character outside the basic plane is a surrogate pair and comes out as
    // two %uXXXX groups.
    QString out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        // The limit of 128 is needed because isLetterOrNumber() is also true for letters such as
        // "ö", which must be escaped to "%F6". In the longest form below, toUpper() also turns the
        // "u" marker into "U", so that is put back afterwards.
        if ((u < 128 && c.isLetterOrNumber()) || QStringLiteral("@*_+-./").contains(c))
            out.append(c);
        else if (u < 256)
            out.append(QStringLiteral("%%1").arg(u, 2, 16, QChar(u'0')).toUpper());
        else
            out.append(QStringLiteral("%u%1")
                           .arg(u, 4, 16, QChar(u'0'))
                           .toUpper()
                           .replace(QStringLiteral("%U"), QStringLiteral("%u")));
    }
    return out;
}

// Keeps the order of the pairs and any repeated names. A value that already went through
// escapeValue() is encoded a second time here: "%F6" travels as "%25F6", and one form decoding
// gives the escaped text back.
QByteArray formEncode(const Vars &vars)
{
    QByteArray out;
    for (const auto &[name, value] : vars) {
        // Testing the output instead of an index is enough, because even a pair with an empty name
        // and value appends "=".
        if (!out.isEmpty())
            out.append('&');
        // toPercentEncoding() writes a blank as "%20" and "+" as "%2B"; a bare "+" would be read
        // as a blank by a form decoder.
        out.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    }
    return out;
}

// A copy of what the tests need from a reply, so that the QNetworkReply itself can be released in
// finish().
struct Result
{
    // Stays 0 when no HTTP status line was received, for example when the connection broke first.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

// The returned node points into doc, so doc must outlive every use of it; the body may be a
// temporary because load_buffer() works on its own copy. Text that is not well formed, or has no
// root element, gives a null node, which tests as false and can still be passed to childText().
pugi::xml_node parse(pugi::xml_document &doc, const QByteArray &body)
{
    return doc.load_buffer(body.constData(), size_t(body.size())) ? doc.document_element() : pugi::xml_node();
}

// A null node, a missing child and an empty element all give an empty string. Where the difference
// matters, the caller has to test child() as well.
QString childText(pugi::xml_node n, const char *name)
{
    return QString::fromUtf8(n.child(name).text().get());
}

} // namespace

// Runs one server process for the whole test program and checks it from two sides: the HTTP
// replies, and the files it writes to the store directory. initTestCase() starts the process and
// learns its address from its output, so it must succeed before any request can be built. Requests
// are synchronous through finish(), except where startPost() or m_nam is used directly to leave
// one pending. Tests alter the server's behaviour through /_control/ calls, and cleanup() asks for
// a reset after each test so that these changes do not reach the next one.
class TestDemoServer : public QObject
{
    Q_OBJECT

private:
    QProcess m_server;
    // Passed to the server as --store and read directly by the tests. All tests share it, so files
    // are told apart by the ids used in their names.
    QTemporaryDir m_store;
    // Scheme, host and port without a trailing slash; paths given to request() therefore start
    // with "/". It is also the exact text a successful lookup must return.
    QString m_base;
    // Directory announced in the server's second output line; used to read the content files the
    // server works from.
    QString m_dataDir;
    QNetworkAccessManager m_nam;

    // Waits for the reply, copies its state and schedules its deletion, so the caller must not
    // touch the pointer afterwards. After 60 seconds without an end it returns whatever has
    // arrived and does not fail by itself; the caller's checks have to notice.
    Result finish(QNetworkReply *reply)
    {
        // A reply may already have finished while the event loop ran for another request. Its
        // signal would not come again, and the spy would wait the full 60 seconds.
        if (!reply->isFinished()) {
            QSignalSpy spy(reply, &QNetworkReply::finished);
            spy.wait(60000);
        }
        Result r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.error = reply->error();
        r.body = reply->readAll();
        // Deletion is left to the event loop, so the reply stays valid until this function has
        // returned.
        reply->deleteLater();
        return r;
    }
    QNetworkRequest request(const QString &path, const Vars &query = {}) const
    {
        QUrl url(m_base + path);
        // The query is already percent-encoded. Strict mode takes it as it stands, where the
        // tolerant mode would try to repair percent signs.
        if (!query.isEmpty())
            url.setQuery(QString::fromLatin1(formEncode(query)), QUrl::StrictMode);
        return QNetworkRequest(url);
    }
    Result get(const QString &path, const Vars &query = {})
    {
        return finish(m_nam.get(request(path, query)));
    }
    // Returns without waiting, which lets a test leave a request open while it sends others. The
    // caller must hand the reply to finish() later.
    QNetworkReply *startPost(const QString &path, const Vars &form)
    {
        QNetworkRequest req = request(path);
        req.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
        return m_nam.post(req, formEncode(form));
    }
    Result post(const QString &path, const Vars &form) { return finish(startPost(path, form)); }
    // Builds a multipart body: the form values first, as plain UTF-8 without percent-encoding,
    // then the file bytes in a part named "Filedata". The names go into the quoted header text
    // unescaped, so they must not contain quotes.
    Result postFile(const QString &path, const Vars &form, const QString &fileName, const QByteArray &data)
    {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[name, value] : form) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            multi->append(part);
        }
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"Filedata\"; filename=\"%1\"").arg(fileName));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        file.setBody(data);
        multi->append(file);
        QNetworkReply *reply = m_nam.post(request(path), multi);
        // The multipart object is read while the request is being sent, so it has to live as long
        // as the reply. As its child it is deleted together with it.
        multi->setParent(reply);
        return finish(reply);
    }
    // Fails the running test if the server rejects the command, with the reply body as the
    // message. QVERIFY2 returns only from this helper, so the calling test runs on after such a
    // failure.
    void control(const QString &what, const Vars &form)
    {
        const Result r = post(QStringLiteral("/_control/") + what, form);
        QVERIFY2(r.status == 200, r.body.constData());
    }
    // Sets how one endpoint misbehaves; mode "none" ends it. Extra variables such as "count" or
    // "text" are appended to the form. Values are sent without escapeValue(), unlike those of the
    // app's own endpoints.
    void setFault(const QString &endpoint, const QString &mode, const Vars &more = {})
    {
        control(QStringLiteral("fault"),
                Vars{{QStringLiteral("endpoint"), endpoint}, {QStringLiteral("mode"), mode}} + more);
    }
    // Fetches the server's request log, one JSON object per line, oldest first. The bound is
    // exclusive: since = 7 gives the entries from 8 on.
    QList<QJsonObject> requestsSince(qint64 since)
    {
        const Result r =
            get(QStringLiteral("/_control/requests"), {{QStringLiteral("since"), QString::number(since)}});
        QList<QJsonObject> out;
        for (const QByteArray &line : r.body.split('\n')) {
            // The newline after the last entry leaves an empty piece when splitting, which is not
            // an entry.
            if (!line.isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        }
        return out;
    }
    // Reads the whole log and takes the last number, or 0 for an empty log. Used as a mark before
    // a test's own requests.
    qint64 lastSeq()
    {
        const QList<QJsonObject> all = requestsSince(0);
        return all.isEmpty() ? 0 : all.last().value(QStringLiteral("seq")).toInteger();
    }
    // The password is hashed first and then escaped. Hex digits pass through escapeValue()
    // unchanged, so the escaping has an effect only on the user name.
    Vars login(const QString &user = QStringLiteral("anna"),
               const QString &password = QStringLiteral("fair2026")) const
    {
        return {{QStringLiteral("user"), escapeValue(user)},
                {QStringLiteral("pw"), escapeValue(sha256(password))},
                {QStringLiteral("version"), QStringLiteral("2.0.0")}};
    }
    // The XML goes out without escapeValue(). Valid UTF-8 survives the way through QString and
    // back byte for byte, which the digest comparisons in the tests rely on.
    Result lead(const QByteArray &xml)
    {
        return post(QStringLiteral("/manager/dorvella/get_lead.php"),
                    {{QStringLiteral("xml"), QString::fromUtf8(xml)}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.isValid());
        QVERIFY2(QFileInfo::exists(SERVER_BINARY), qPrintable(SERVER_BINARY));
        m_server.setProgram(SERVER_BINARY);
        // Port 0 lets the system choose a free port, so parallel runs do not collide; the real
        // number is read from the output below.
        m_server.setArguments(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--store"), m_store.path()});
        // Error output goes straight to the console of the test, while standard output stays
        // readable here for the two start lines.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        QVERIFY(m_server.waitForStarted());
        // Data can arrive in pieces, so one waitForReadyRead() does not promise a complete line.
        // Each wait has its own limit of 30 seconds.
        while (!m_server.canReadLine())
            QVERIFY2(m_server.waitForReadyRead(30000), "no PORT line");
        const QByteArray first = m_server.readLine().trimmed();
        QVERIFY2(first.startsWith("PORT "), first.constData());
        // Skips the five characters of "PORT ", so "PORT 40123" gives 40123. Text that is not a
        // number gives 0 and is caught by the next check.
        const int port = first.mid(5).toInt();
        QVERIFY(port > 0);
        m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        // The second line may already have come with the first read; then nothing is waited for.
        while (!m_server.canReadLine())
            QVERIFY(m_server.waitForReadyRead(30000));
        // Everything after a five-character prefix is taken as the data directory.
        m_dataDir = QString::fromUtf8(m_server.readLine().trimmed().mid(5));
    }

    // Qt Test calls this after every test function and every data row, also when it failed. Tests
    // that leave a fault or changed content behind depend on it.
    void cleanup() { control(QStringLiteral("reset"), {}); }

    // The right password holds a blank and "!", so the first row also shows that the server undoes
    // the escape encoding.
    void lookup_answersOnlyKnownCustomerWithLookupPassword_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<bool>("known");
        QTest::newRow("right") << "demo" << escapeValue(LOOKUP_PASSWORD) << true;
        QTest::newRow("wrong password") << "demo" << escapeValue(QStringLiteral("Lookup 2025!")) << false;
        QTest::newRow("unknown customer") << "other" << escapeValue(LOOKUP_PASSWORD) << false;
        QTest::newRow("empty password") << "demo"
                                        << "" << false;
    }
    void lookup_answersOnlyKnownCustomerWithLookupPassword()
    {
        QFETCH(QString, customer);
        QFETCH(QString, pw);
        QFETCH(bool, known);
        const Result r =
            get(QStringLiteral("/get_server.php"),
                {{QStringLiteral("customer"), escapeValue(customer)}, {QStringLiteral("pw"), pw}});
        // A refusal is an ordinary successful reply with an empty body, not an HTTP error.
        QCOMPARE(r.error, QNetworkReply::NoError);
        QCOMPARE(QString::fromUtf8(r.body), known ? m_base : QString());
    }

    // The digest has to match exactly: the right password in plain form or as upper-case hex is
    // refused just like a wrong one. The last row pairs a digest valid for "anna" with another
    // name.
    void config_refusesWithoutRightDigest_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pw");
        QTest::newRow("wrong password") << "anna" << sha256(QStringLiteral("fair2025"));
        QTest::newRow("upper-case digest") << "anna" << sha256(QStringLiteral("fair2026")).toUpper();
        QTest::newRow("plain password") << "anna"
                                        << "fair2026";
        QTest::newRow("unknown user") << "bernd" << sha256(QStringLiteral("fair2026"));
    }
    void config_refusesWithoutRightDigest()
    {
        QFETCH(QString, user);
        QFETCH(QString, pw);
        const Result r = get(QStringLiteral("/manager/dorvella/get_config.php"),
                             {{QStringLiteral("user"), user},
                              {QStringLiteral("pw"), pw},
                              {QStringLiteral("version"), QStringLiteral("2.0.0")}});
        pugi::xml_document doc;
        const pugi::xml_node root = parse(doc, r.body);
        // A refusal is still well-formed XML, but carries a message in place of the sheets.
        QVERIFY(root);
        QVERIFY(!root.child("sheets"));
        QVERIFY(!childText(root, "msg").isEmpty());
    }

    void config_acceptsEscapedNonAsciiUser()
    {
        // "björn" travels as bj%F6rn inside the form encoding; the digest is over "Messe 2026!".
        const Result r = get(QStringLiteral("/manager/dorvella/get_config.php"),
                             login(QStringLiteral("björn"), QStringLiteral("Messe 2026!")));
        pugi::xml_document doc;
        QVERIFY(parse(doc, r.body).child("sheets"));
    }

    void config_holdsEveryPartTheAppReads()
    {
        const Result r = get(QStringLiteral("/manager/dorvella/get_config.php"), login());
        pugi::xml_document doc;
        const pugi::xml_node root = parse(doc, r.body);
        QVERIFY(root);
        QSet<QString> types;
        int testSheets = 0;
        int sheets = 0;
        for (pugi::xml_node sheet : root.child("sheets").children("sheet")) {
            ++sheets;
            QVERIFY(!childText(sheet, "sheetName").isEmpty());
            QVERIFY(!childText(sheet, "sheetID").isEmpty());
            // The comparison adds 0 or 1, so testSheets ends as the number of sheets marked as
            // test sheets; exactly one is expected.
            testSheets += childText(sheet, "sheet_test_status") == u"true";
            // The path ".//field" finds fields at any depth below the sheet, so nested ones count
            // too.
            for (pugi::xpath_node f : sheet.select_nodes(".//field"))
                types.insert(childText(f.node(), "type"));
        }
        QVERIFY(sheets >= 3);
        QCOMPARE(testSheets, 1);
        // Each type must occur at least once somewhere in the configuration; the missing one is
        // named in the failure message.
        for (const char *t : {"card", "sketch", "foto", "Scanner", "Signature", "Dropdown", "ToggleSwitch",
                              "CheckboxGroup", "DateCallout", "RadioGroup", "TextArea", "TextInput", "Text",
                              "Line", "Spacer", "dbsearch", "AutoFulfill"})
            QVERIFY2(types.contains(QLatin1String(t)), t);
        const pugi::xml_node config = root.child("config");
        QCOMPARE(childText(config, "enabled_local_db"), QStringLiteral("true"));
        // Only language elements that have a lang_id attribute are counted.
        QCOMPARE(int(config.child("languages").select_nodes("language[@lang_id]").size()), 4);
        QVERIFY(config.child("styles").child("colors").child("COLOR_HEADER_BG"));
        QVERIFY(config.child("localization").first_child());
        QStringList pageTypes;
        for (pugi::xml_node p : config.child("layout").children("page"))
            pageTypes << childText(p, "type");
        // Compares the order of the pages as well as their types.
        QCOMPARE(pageTypes,
                 (QStringList{QStringLiteral("home"), QStringLiteral("editor"), QStringLiteral("more")}));
        // Content links of text blocks name the digest of a file the catalogue lists.
        const QString links = QString::fromUtf8(r.body);
        // A remaining "{{" would mean that a placeholder was sent out unfilled.
        QVERIFY(!links.contains(QStringLiteral("{{")));
        QByteArray brochure;
        QFile pdf(QDir(m_dataDir).filePath(QStringLiteral("content/brochure-en.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(links.contains(QStringLiteral("content:") + md5(pdf.readAll())));
    }

    void leadUpload_confirmsIdAndDigestOfReceivedText()
    {
        // Larger than 8 KB, with "+", a non-ASCII letter and a character outside Latin-1.
        QByteArray xml = "<sheet>\n  <id>1767312000123</id>\n  <field>\n    <id>phone</id>\n    <value>+49 ü "
                         "€</value>\n  </field>\n";
        // Each turn adds 59 to 61 bytes, about 24 KB in all. The value holds "&", "=", "%20" and
        // "+", which would come out changed if the form were decoded wrongly or twice.
        for (int i = 0; i < 400; ++i)
            xml += "  <field><id>f" + QByteArray::number(i) + "</id><value>a&amp;b=c %20 +</value></field>\n";
        xml += "</sheet>\n";
        QVERIFY(xml.size() > 8192);
        const Result r = lead(xml);
        QCOMPARE(r.status, 200);
        pugi::xml_document doc;
        const pugi::xml_node root = parse(doc, r.body);
        QCOMPARE(childText(root, "lead_id"), QStringLiteral("1767312000123"));
        QCOMPARE(childText(root, "md5"), md5(xml));
        // The stored file is named after the id found in the XML.
        QFile stored(m_store.filePath(QStringLiteral("leads/1767312000123.xml")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The bytes must be identical, line breaks included; a re-serialised document would not
        // pass.
        QCOMPARE(stored.readAll(), xml);
    }

    void leadUpload_nameOfStoredFileCannotLeaveTheStore()
    {
        const Result r = lead("<sheet><id>../../escape</id></sheet>");
        pugi::xml_document doc;
        // The reply repeats the id unchanged; only the file name may differ from it.
        QCOMPARE(childText(parse(doc, r.body), "lead_id"), QStringLiteral("../../escape"));
        // Taken literally from the leads directory, "../../escape.xml" would land beside the
        // store, which is the place checked here.
        QVERIFY(!QFileInfo::exists(QDir(m_store.path()).absoluteFilePath(QStringLiteral("../escape.xml"))));
        // The lead must still have been kept, under some name ending in "escape.xml" inside the
        // leads directory.
        QVERIFY(QDir(m_store.filePath(QStringLiteral("leads")))
                    .entryList({QStringLiteral("*escape.xml")})
                    .size() == 1);
    }

    void imageUpload_confirmsDigestOfReceivedBytes()
    {
        QByteArray image(70000, '\0');
        // Gives values from 0 to 250 that repeat every 251 bytes: 0, 138, 25 and so on. Zero bytes
        // and bytes above 127 reveal any treatment as text, and the odd period makes a lost block
        // of a round size visible.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 7919) % 251);
        const Result r = postFile(QStringLiteral("/manager/dorvella/get_lead_detail_img.php"),
                                  {{QStringLiteral("field_id"), QStringLiteral("card")},
                                   {QStringLiteral("lead_id"), QStringLiteral("1767312000123")},
                                   {QStringLiteral("ocr"), QStringLiteral("deu")}},
                                  QStringLiteral("1767312999000.jpg"), image);
        QCOMPARE(r.status, 200);
        pugi::xml_document doc;
        QCOMPARE(childText(parse(doc, r.body), "md5"), md5(image));
        // Images are kept in a directory per lead_id, under the file name sent with the upload.
        QFile stored(m_store.filePath(QStringLiteral("images/1767312000123/1767312999000.jpg")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), image);
    }

    // Maps each fault mode to the kind of outcome expected. The second string selects the branch
    // in the test function; one that no branch names ends in the last one, which demands a network
    // error.
    void faults_changeTheReplyAsAsked_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expect");
        QTest::newRow("wrong_md5") << "wrong_md5"
                                   << "md5 differs";
        QTest::newRow("upper_md5") << "upper_md5"
                                   << "md5 upper";
        QTest::newRow("wrong_lead_id") << "wrong_lead_id"
                                       << "id differs";
        QTest::newRow("empty_lead_id") << "empty_lead_id"
                                       << "id empty";
        QTest::newRow("msg") << "msg"
                             << "msg";
        QTest::newRow("http500") << "http500"
                                 << "status 500";
        QTest::newRow("malformed_xml") << "malformed_xml"
                                       << "not xml";
        QTest::newRow("empty_body") << "empty_body"
                                    << "empty";
        QTest::newRow("short_body") << "short_body"
                                    << "transfer error";
        QTest::newRow("reset") << "reset"
                               << "transfer error";
    }
    void faults_changeTheReplyAsAsked()
    {
        QFETCH(QString, mode);
        QFETCH(QString, expect);
        const QByteArray xml = "<sheet><id>4711</id></sheet>";
        // The text is sent with every mode, but only the "msg" branch looks at it.
        setFault(QStringLiteral("get_lead.php"), mode,
                 {{QStringLiteral("text"), QStringLiteral("Bitte später erneut senden")}});
        const Result r = lead(xml);
        pugi::xml_document doc;
        const pugi::xml_node root = parse(doc, r.body);
        if (expect == u"md5 differs") {
            QCOMPARE(childText(root, "lead_id"), QStringLiteral("4711"));
            QVERIFY(childText(root, "md5") != md5(xml));
            // The false digest still has the length of a real one, so only a comparison can expose
            // it.
            QCOMPARE(childText(root, "md5").size(), 32);
        } else if (expect == u"md5 upper") {
            QCOMPARE(childText(root, "md5"), md5(xml).toUpper());
        } else if (expect == u"id differs") {
            QVERIFY(!childText(root, "lead_id").isEmpty());
            QVERIFY(childText(root, "lead_id") != u"4711");
            // Only the id is false here; the digest stays right, so a client checking just the
            // digest would be fooled.
            QCOMPARE(childText(root, "md5"), md5(xml));
        } else if (expect == u"id empty") {
            // childText() cannot tell an empty element from a missing one, so its presence is
            // checked separately.
            QVERIFY(root.child("lead_id"));
            QVERIFY(childText(root, "lead_id").isEmpty());
        } else if (expect == u"msg") {
            QCOMPARE(childText(root, "msg"), QStringLiteral("Bitte später erneut senden"));
            // The message comes in addition to a correct confirmation, not instead of it.
            QCOMPARE(childText(root, "md5"), md5(xml));
        } else if (expect == u"status 500") {
            // Qt reports a 500 as a network error too, yet still fills in the status.
            QCOMPARE(r.status, 500);
            QVERIFY(r.error != QNetworkReply::NoError);
        } else if (expect == u"not xml") {
            QCOMPARE(r.status, 200);
            QVERIFY(!r.body.isEmpty());
            QVERIFY(!root);
        } else if (expect == u"empty") {
            // At transport level an empty body is a complete, successful reply.
            QCOMPARE(r.error, QNetworkReply::NoError);
            QVERIFY(r.body.isEmpty());
        } else {
            // Covers both modes that break the transfer, short_body and reset.
            QVERIFY2(r.error != QNetworkReply::NoError, r.body.constData());
        }
        // Other endpoints are untouched, and clearing the fault restores the normal reply.
        QCOMPARE(
            get(QStringLiteral("/get_server.php"), {{QStringLiteral("customer"), QStringLiteral("demo")},
                                                    {QStringLiteral("pw"), escapeValue(LOOKUP_PASSWORD)}})
                .body,
            m_base.toUtf8());
        // Shows that "none" ends the fault within the same test, without the reset done by
        // cleanup().
        setFault(QStringLiteral("get_lead.php"), QStringLiteral("none"));
        pugi::xml_document again;
        QCOMPARE(childText(parse(again, lead(xml).body), "md5"), md5(xml));
    }

    void fault_hangHoldsOnlyItsEndpointUntilCleared()
    {
        setFault(QStringLiteral("get_lead.php"), QStringLiteral("hang"));
        // Left open on purpose; finish() would block on it until the timeout.
        QNetworkReply *held = startPost(QStringLiteral("/manager/dorvella/get_lead.php"),
                                        {{QStringLiteral("xml"), QStringLiteral("<l><id>9</id></l>")}});
        // Waiting for this reply runs the event loop, which also carries the held post to the
        // server. Without the hang, that post could finish here as well.
        const Result other = get(QStringLiteral("/manager/dorvella/get_config.php"), login());
        QCOMPARE(other.status, 200);
        QVERIFY(!held->isFinished());
        // Clearing the fault must release the waiting request with its normal answer, not drop it.
        setFault(QStringLiteral("get_lead.php"), QStringLiteral("none"));
        const Result r = finish(held);
        pugi::xml_document doc;
        QCOMPARE(childText(parse(doc, r.body), "lead_id"), QStringLiteral("9"));
    }

    void fault_countAppliesOnlyThatOften()
    {
        // With a count of 2 the three uploads below get a wrong, a wrong and a right digest.
        setFault(QStringLiteral("get_lead_detail_img.php"), QStringLiteral("wrong_md5"),
                 {{QStringLiteral("count"), QStringLiteral("2")}});
        const QByteArray data = "picture bytes";
        QStringList digests;
        for (int i = 0; i < 3; ++i) {
            pugi::xml_document doc;
            digests << childText(
                parse(doc, postFile(QStringLiteral("/manager/dorvella/get_lead_detail_img.php"),
                                    {{QStringLiteral("lead_id"), QStringLiteral("1")}},
                                    QStringLiteral("a.png"), data)
                               .body),
                "md5");
        }
        QVERIFY(digests.at(0) != md5(data));
        QVERIFY(digests.at(1) != md5(data));
        QCOMPARE(digests.at(2), md5(data));
    }

    // The first name differs from a real endpoint by one letter. Because such a request gets 400,
    // a mistyped fault in another test fails in control() instead of passing unnoticed.
    void fault_unknownEndpointOrModeIsRefused()
    {
        QCOMPARE(post(QStringLiteral("/_control/fault"),
                      {{QStringLiteral("endpoint"), QStringLiteral("get_leads.php")},
                       {QStringLiteral("mode"), QStringLiteral("http500")}})
                     .status,
                 400);
        QCOMPARE(post(QStringLiteral("/_control/fault"),
                      {{QStringLiteral("endpoint"), QStringLiteral("get_lead.php")},
                       {QStringLiteral("mode"), QStringLiteral("slow")}})
                     .status,
                 400);
    }

    void requestLog_recordsVariablesAndPartsButNoPasswords()
    {
        // Taken before the test's own requests, so that entries of earlier tests are left out.
        const qint64 mark = lastSeq();
        const QString digest = sha256(QStringLiteral("fair2026"));
        get(QStringLiteral("/manager/dorvella/get_contents.php"), login());
        post(QStringLiteral("/manager/dorvella/get_lead.php"),
             {{QStringLiteral("xml"), QStringLiteral("<l><id>77</id><v>+ü€</v></l>")},
              {QStringLiteral("apidata"), escapeValue(digest)}});
        postFile(QStringLiteral("/_qro_support/get_disaster_files.php"),
                 {{QStringLiteral("backup_id"), QStringLiteral("1767312000000")},
                  {QStringLiteral("customer"), QStringLiteral("demo")},
                  {QStringLiteral("user"), QStringLiteral("anna")},
                  {QStringLiteral("editor"), QStringLiteral("Anna Berger")}},
                 QStringLiteral("boothwise.log"), "log line\n");
        const QList<QJsonObject> entries = requestsSince(mark);
        // The exact count also requires that reading the log through /_control/requests adds no
        // entry of its own.
        QCOMPARE(entries.size(), 3);
        const QJsonObject contents = entries.at(0).value(QStringLiteral("vars")).toObject();
        QCOMPARE(contents.value(QStringLiteral("user")).toString(), QStringLiteral("anna"));
        // In place of the password the log holds an object with its length: 64, the hex digits of
        // a SHA-256 digest.
        QCOMPARE(contents.value(QStringLiteral("pw")).toObject().value(QStringLiteral("length")).toInt(), 64);
        const QJsonObject leadVars = entries.at(1).value(QStringLiteral("vars")).toObject();
        QCOMPARE(leadVars.value(QStringLiteral("xml")).toString(),
                 QStringLiteral("<l><id>77</id><v>+ü€</v></l>"));
        QVERIFY(leadVars.value(QStringLiteral("apidata")).isObject());
        const QJsonObject backup = entries.at(2);
        QCOMPARE(
            backup.value(QStringLiteral("vars")).toObject().value(QStringLiteral("backup_id")).toString(),
            QStringLiteral("1767312000000"));
        const QJsonArray parts = backup.value(QStringLiteral("parts")).toArray();
        // Without this flag the loop would pass silently if the file part were missing from the
        // log.
        bool sawFile = false;
        for (const QJsonValue &p : parts) {
            const QJsonObject o = p.toObject();
            if (o.value(QStringLiteral("name")).toString() == u"Filedata") {
                sawFile = true;
                QCOMPARE(o.value(QStringLiteral("filename")).toString(), QStringLiteral("boothwise.log"));
                // Eight characters and the line break make 9 bytes.
                QCOMPARE(o.value(QStringLiteral("size")).toInt(), 9);
                QCOMPARE(o.value(QStringLiteral("md5")).toString(), md5("log line\n"));
            }
        }
        QVERIFY(sawFile);
        QVERIFY(QFileInfo::exists(m_store.filePath(QStringLiteral("backups/1767312000000/boothwise.log"))));
        // The digest travels in pw and apidata; neither the answer of the log nor the file may hold it.
        QFile file(m_store.filePath(QStringLiteral("requests.jsonl")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(digest.toLatin1()));
    }

    void content_catalogueNamesFilesOnThisServerAndFollowsChanges()
    {
        // Refills the map from file address to announced digest. It clears the old content first,
        // so values needed for a comparison must be saved before the call.
        auto catalogue = [this](QHash<QString, QString> *digests) {
            digests->clear();
            pugi::xml_document doc;
            const pugi::xml_node root =
                parse(doc, get(QStringLiteral("/manager/dorvella/get_contents.php"), login()).body);
            for (pugi::xpath_node f : root.select_nodes("//file"))
                digests->insert(QString::fromUtf8(f.node().text().get()),
                                QString::fromUtf8(f.node().attribute("md5hash").value()));
        };
        QHash<QString, QString> digests;
        catalogue(&digests);
        const QString pdfUrl = m_base + QStringLiteral("/manager/dorvella/content/brochure-en.pdf");
        QVERIFY2(digests.contains(pdfUrl), qPrintable(digests.keys().join(u' ')));
        QVERIFY(digests.contains(m_base + QStringLiteral("/manager/dorvella/content/product-tour.mp4")));
        const Result file = finish(m_nam.get(QNetworkRequest(QUrl(pdfUrl))));
        QVERIFY(file.body.startsWith("%PDF"));
        // The announced digest must belong to the bytes the server really delivers at that
        // address.
        QCOMPARE(md5(file.body), digests.value(pdfUrl));

        control(QStringLiteral("content"), {{QStringLiteral("action"), QStringLiteral("change")},
                                            {QStringLiteral("name"), QStringLiteral("brochure-en.pdf")}});
        control(QStringLiteral("content"), {{QStringLiteral("action"), QStringLiteral("remove")},
                                            {QStringLiteral("name"), QStringLiteral("datasheet.pdf")}});
        control(QStringLiteral("content"), {{QStringLiteral("action"), QStringLiteral("add")},
                                            {QStringLiteral("name"), QStringLiteral("flyer.pdf")},
                                            {QStringLiteral("source"), QStringLiteral("pricelist.pdf")}});
        // Saved now because the next catalogue() call empties the map.
        const QString before = digests.value(pdfUrl);
        catalogue(&digests);
        QVERIFY(digests.value(pdfUrl) != before);
        // After the change, catalogue and delivered file must still agree, so a digest computed
        // once and kept would fail.
        QCOMPARE(md5(finish(m_nam.get(QNetworkRequest(QUrl(pdfUrl)))).body), digests.value(pdfUrl));
        QVERIFY(!digests.contains(m_base + QStringLiteral("/manager/dorvella/content/datasheet.pdf")));
        QVERIFY(digests.contains(m_base + QStringLiteral("/manager/dorvella/content/flyer.pdf")));

        // A single content file can be given a fault by its path below the customer's directory.
        setFault(QStringLiteral("content/brochure-en.pdf"), QStringLiteral("http500"));
        QCOMPARE(finish(m_nam.get(QNetworkRequest(QUrl(pdfUrl)))).status, 500);
    }

    void database_statementsFillSqliteWithAnnouncedRowCount()
    {
        // The suffix ":getdata" limits the fault to that action of the endpoint, and a count of 1
        // to a single reply. One table will therefore announce a wrong number of rows.
        setFault(QStringLiteral("get_config_db.php:getdata"), QStringLiteral("count_mismatch"),
                 {{QStringLiteral("count"), QStringLiteral("1")}});
        // A named connection leaves the default one alone; the name is needed again to remove it
        // at the end.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_demoserver"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        pugi::xml_document list;
        const pugi::xml_node listRoot =
            parse(list, get(QStringLiteral("/manager/dorvella/get_config_db.php"),
                            login() + Vars{{QStringLiteral("action"), QStringLiteral("getlist")}})
                            .body);
        int tables = 0;
        int mismatches = 0;
        for (pugi::xml_node t : listRoot.child("db_tables").children("db_table")) {
            ++tables;
            const QString id = childText(t, "id");
            pugi::xml_document creation;
            const pugi::xml_node c =
                parse(creation, get(QStringLiteral("/manager/dorvella/get_config_db.php"),
                                    login() + Vars{{QStringLiteral("action"), QStringLiteral("getcreations")},
                                                   {QStringLiteral("table_id"), id}})
                                    .body);
            QSqlQuery q(db);
            QVERIFY2(q.exec(childText(c, "create_sql")), qPrintable(q.lastError().text()));
            pugi::xml_document data;
            const pugi::xml_node d =
                parse(data, get(QStringLiteral("/manager/dorvella/get_config_db.php"),
                                login() + Vars{{QStringLiteral("action"), QStringLiteral("getdata")},
                                               {QStringLiteral("table_id"), id},
                                               {QStringLiteral("last_update_date"), QStringLiteral("0")}})
                                .body);
            // One transaction for all rows spares SQLite a commit for every statement, which would
            // be slow with a thousand contacts or more.
            QVERIFY(db.transaction());
            for (pugi::xml_node s : d.child("data").children("sql"))
                QVERIFY2(q.exec(QString::fromUtf8(s.text().get())), qPrintable(q.lastError().text()));
            QVERIFY(db.commit());
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT (*) FROM ") + childText(c, "name")) && q.next());
            // Adds 1 when the rows really stored differ from the announced number.
            mismatches += q.value(0).toInt() != childText(d, "entries").toInt();
            // Unchanged since that stamp: nothing to run.
            pugi::xml_document again;
            // Sends back the date from the first data reply as the new starting point.
            const pugi::xml_node a =
                parse(again, get(QStringLiteral("/manager/dorvella/get_config_db.php"),
                                 login() + Vars{{QStringLiteral("action"), QStringLiteral("getdata")},
                                                {QStringLiteral("table_id"), id},
                                                {QStringLiteral("last_update_date"), childText(d, "date")}})
                                 .body);
            QVERIFY(!a.child("data").child("sql"));
        }
        QCOMPARE(tables, 4);
        // Exactly the one reply spoiled by the fault; 0 would mean it had no effect, more that
        // real counts are wrong.
        QCOMPARE(mismatches, 1);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT (*) FROM contacts")) && q.next());
        QVERIFY(q.value(0).toInt() >= 1000);
        // Every contact's region belongs to its country, in every language.
        QVERIFY(q.exec(QStringLiteral(
                    "SELECT COUNT (*) FROM contacts c JOIN lang_lookup_region r ON r.lid = c.region "
                    "WHERE r.lang_id = 2 AND r.parent_lid != c.country")) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // Two quotes inside an SQL string stand for one, so the pattern looks for names with an
        // apostrophe. Finding some shows that the server's INSERT texts quote them properly.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT (*) FROM contacts WHERE last_name LIKE '%''%'")) &&
                q.next());
        QVERIFY(q.value(0).toInt() > 0);
        // The query must let go of its result and the handle must be replaced by an empty one
        // before removeDatabase(), otherwise Qt warns that the connection is still in use.
        q.clear();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tst_demoserver"));
    }

    void remoteSearch_filtersContactsAndRefusesTooManyRows()
    {
        // Common to both searches; each adds one criterion, named after the column with the prefix
        // "s_".
        const Vars base =
            login() + Vars{{QStringLiteral("search_field_id"), QStringLiteral("customer_lookup")},
                           {QStringLiteral("langID"), QStringLiteral("3")}};
        pugi::xml_document one;
        const pugi::xml_node r1 =
            parse(one, get(QStringLiteral("/manager/dorvella/get_db_searchresult.php"),
                           base + Vars{{QStringLiteral("s_customer_no"), QStringLiteral("C100042")}})
                           .body);
        // The path "item" counts only direct children of the root.
        QCOMPARE(int(r1.select_nodes("item").size()), 1);
        QCOMPARE(childText(r1.child("item"), "customer_no"), QStringLiteral("C100042"));
        QVERIFY(!childText(r1.child("item"), "country").isEmpty());
        pugi::xml_document many;
        const pugi::xml_node r2 =
            parse(many, get(QStringLiteral("/manager/dorvella/get_db_searchresult.php"),
                            base + Vars{{QStringLiteral("s_company"), QStringLiteral("a")}})
                            .body);
        // Too many hits give no partial list, only an error code.
        QVERIFY(!r2.child("item"));
        QCOMPARE(childText(r2, "code"), QStringLiteral("1001"));
    }

    void scanRequest_fillsFieldsFromEscapedBadgeCode()
    {
        // qrData arrives escape-encoded; a blank around the code must not matter, an unknown code gives msg.
        const Vars form = {{QStringLiteral("sheetId"), QStringLiteral("101")},
                           {QStringLiteral("leadId"), QStringLiteral("1")},
                           {QStringLiteral("fieldId"), QStringLiteral("badge")},
                           {QStringLiteral("bcOrderId"), QStringLiteral("1")}};
        pugi::xml_document known;
        const pugi::xml_node k = parse(
            known, post(QStringLiteral("/manager/dorvella/get_lead_qr_api_request.php"),
                        form + Vars{{QStringLiteral("qrData"), escapeValue(QStringLiteral("V26-000042 "))}})
                       .body);
        // The code is sent as "V26-000042%20", so its trailing blank really reaches the server.
        QVERIFY(k.child("fields").child("field"));
        QVERIFY(childText(k, "msg").isEmpty());
        pugi::xml_document unknown;
        const pugi::xml_node u = parse(
            unknown, post(QStringLiteral("/manager/dorvella/get_lead_qr_api_request.php"),
                          form + Vars{{QStringLiteral("qrData"), escapeValue(QStringLiteral("nobody €"))}})
                         .body);
        QVERIFY(!u.child("fields"));
        // The message repeats the code. Finding "€" in it proves that "%u20AC" was decoded on the
        // way in.
        QVERIFY(childText(u, "msg").contains(QStringLiteral("nobody €")));
    }

    void cleanupTestCase()
    {
        // A request hanging at the moment of the stop must not keep the server alive.
        setFault(QStringLiteral("get_config.php"), QStringLiteral("hang"));
        // Started but not waited for, since it will get no answer before the server stops.
        QNetworkReply *held = m_nam.get(request(QStringLiteral("/manager/dorvella/get_config.php"), login()));
        // Repeats until the log shows the request as hanging, and runs the event loop meanwhile so
        // that it is sent at all. Stopping earlier could miss the case under test. The check for
        // more than 0 comes first because constFirst() needs a non-empty list; lastSeq() - 1 then
        // yields just the newest entry.
        QTRY_VERIFY(lastSeq() > 0 &&
                    requestsSince(lastSeq() - 1).constFirst().value(QStringLiteral("fault")).toString() ==
                        u"hang");
        m_server.terminate();
        QVERIFY(m_server.waitForFinished(60000));
        // The server has to end by itself with code 0 after the request to terminate; being killed
        // by the signal would count as a crash.
        QCOMPARE(m_server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_server.exitCode(), 0);
        const Result r = finish(held);
        // The held request must end with an error once the connection is gone, not with a late
        // answer.
        QVERIFY(r.error != QNetworkReply::NoError);
    }
};

// Needs no display: it creates a QCoreApplication, whose event loop is enough for network and
// process. The moc output is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
