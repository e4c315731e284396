// Documents from outside nested far deeper than any template: each is refused where it comes in, without
// running out of stack, and the app goes on with what it held.
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ContentController.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/AssetStore.h"
#include "platform/Http.h"
#include "support/AppState.h"
#include "support/FakeNetwork.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// Deep enough that one stack frame per level overflows the default stack many times over.
constexpr int DEPTH = 100000;

// `levels` nested elements, the innermost holding a text with blanks at its ends.
QByteArray nested(int levels)
{
    // nested(2) gives two opening tags, each followed by a line break and a blank, then the text
    // and two closing tags; nested(0) gives the text alone. Loops are used because recursion would
    // overflow the stack in the test itself.
    QByteArray out;
    out.reserve(levels * 8 + 16);
    for (int i = 0; i < levels; ++i)
        out += "<g>\n ";
    out += "  core  ";
    for (int i = 0; i < levels; ++i)
        out += "</g>";
    return out;
}

// Steps over text between the tags, such as the blanks nested() puts in. Without a child element
// it returns a null node, on which pugixml allows further calls, so callers can pass the result
// straight on.
pugi::xml_node firstElement(pugi::xml_node n)
{
    pugi::xml_node c = n.first_child();
    while (c && c.type() != pugi::node_element)
        c = c.next_sibling();
    return c;
}

// Element levels below `n`, following first child elements (iteratively: the documents here are deep).
int depthBelow(pugi::xml_node n)
{
    // The node itself is not counted: for an r that holds a g inside a g the result is 2. Side
    // branches after the first child element are not looked at.
    int depth = 0;
    for (pugi::xml_node c = firstElement(n); c; c = firstElement(c))
        ++depth;
    return depth;
}

// A reply with one template and one layout, each taking extra content, so that the deep part can
// be put into either while the other stays small.
QByteArray configReply(const QByteArray &sheet, const QByteArray &layout)
{
    return "<reply><sheets><sheet><sheetName>A</sheetName>" + sheet + "</sheet></sheets><config>" +
           "<layout>" + layout + "</layout></config></reply>";
}
} // namespace

class TestHostile : public QObject
{
    Q_OBJECT
    FakeNetwork *net = nullptr;
    AssetStore *assets = nullptr;

    static Model &model() { return Model::getInstance(); }
    static StorageController &storage() { return StorageController::getInstance(); }

    // Plays a new start within the same process. What the model holds is cleared first, so that
    // anything found afterwards came from the store. The store is opened again, so a test must
    // flush its values before calling this.
    static void restart()
    {
        model().currentLead = XmlElement();
        model().leads->clear();
        model().layout = XmlElement();
        model().content = XmlElement();
        model().sheets->clear();
        storage().reopenStore();
        storage().loadData();
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        // The source of the texts is set before init(), which runs with it in place.
        model().setDefaultLocalizationSource(TestEnv::fixture(QStringLiteral("core-localization.xml")));
        model().init();
        model().appVersion = QStringLiteral("2.0.0");
        model().initFolders();
        net = new FakeNetwork(this);
        assets = new AssetStore(this);
        model().assets = assets;
        // No Main here: the rebuild of the screens only clears the mark, and no update follows another.
        connect(&model(), &Model::screenRefreshRequested, this, [] { model().requireScreenRefresh = false; });
    }

    void init()
    {
        QVERIFY(AppState::reset());
        model().users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        model().user = QStringLiteral("anna.login");
        model().customer = QStringLiteral("acme");
        model().setLeadSelected(-1); // no lead open
        // The handlers capture local variables of the test by reference, so none may stay behind
        // after its row. The recorded requests are cleared too, because one test counts them.
        net->handler = {};
        net->requests.clear();
    }

    // The nesting limit: the deepest accepted and one more.
    void nesting_deeperThanTheLimitIsRefused_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("shallow") << 1 << true;
        QTest::newRow("at-the-limit") << Xml::MAX_DEPTH << true;
        QTest::newRow("one-beyond") << Xml::MAX_DEPTH + 1 << false;
        QTest::newRow("far-beyond") << DEPTH << false;
    }
    void nesting_deeperThanTheLimitIsRefused()
    {
        QFETCH(int, levels);
        QFETCH(bool, accepted);
        // The root holds `levels - 1` nested elements; beside them a shallow sibling that must not reset the
        // count.
        const QByteArray text = "<r><s/>" + nested(levels - 1) + "<s><t/></s></r>";
        QString error;
        const XmlElement doc = XmlElement::parse(text, &error);
        QCOMPARE(!doc.isNull(), accepted);
        if (accepted) {
            // The 2 stands for the root and the first g, which depthBelow() leaves out: at three
            // levels it finds 1 below that g, and 1 + 2 = 3. At one level there is no g, the null
            // node gives 0, and the expected value is 2.
            QCOMPARE(depthBelow(doc.node().child("g")) + 2, levels > 1 ? levels : 2);
            QVERIFY(error.isEmpty());
        } else {
            // A refusal gives a null document and a message that names the limit; the same message
            // is looked for in the log further down.
            QCOMPARE(error,
                     QStringLiteral("the document nests elements deeper than %1 levels").arg(Xml::MAX_DEPTH));
        }
    }

    // Whitespace normalisation walks any depth an in-memory document reaches.
    void normalizeWhitespace_walksAnyDepth()
    {
        // Built node by node, since XmlElement::parse() would refuse this depth. Every level gets
        // a blank text that has to vanish and a text " x " that has to be trimmed.
        pugi::xml_document doc;
        pugi::xml_node n = doc.append_child("r");
        const pugi::xml_node root = n;
        for (int i = 0; i < DEPTH; ++i) {
            n.append_child(pugi::node_pcdata).set_value("  ");
            n = n.append_child("g");
            n.append_child(pugi::node_pcdata).set_value(" x ");
        }
        n.append_child(pugi::node_cdata).set_value(" core ");
        Xml::normalizeWhitespace(root);
        QCOMPARE(depthBelow(root), DEPTH);
        // The blank text that came first in the root is gone, so the element has moved up to first
        // place.
        QCOMPARE(root.first_child().type(), pugi::node_element);
        QCOMPARE(Xml::qs(root.first_child().first_child().value()), QStringLiteral("x"));
        // Text in a CDATA section is trimmed like ordinary text.
        QCOMPARE(Xml::qs(n.last_child().value()), QStringLiteral("core"));
        // Here the root counts as a level: with DEPTH elements below it the document has DEPTH + 1
        // levels, which is not deeper than DEPTH + 1 but is deeper than DEPTH.
        QVERIFY(!Xml::nestsDeeperThan(root, DEPTH + 1));
        QVERIFY(Xml::nestsDeeperThan(root, DEPTH));
    }

    // A deep document from each place outside input comes from takes that place's failure path; what the
    // app held stays, and start-up goes on.
    void deepDocument_takesItsFailurePath_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("configuration-layout")
            << "layout"
            << "ServiceController: getConfigError: the reply is no XML document: ";
        QTest::newRow("configuration-template")
            << "template"
            << "ServiceController: getConfigError: the reply is no XML document: ";
        QTest::newRow("content-catalogue")
            << "content"
            << "ContentController: getContentError: the content catalogue is not an XML document: ";
        QTest::newRow("lead-file-at-start") << "lead"
                                            << "StorageController: loadLead ERROR: file parse error: ";
        // An empty log line means that this row checks no message, only that the layout is absent
        // after loading.
        QTest::newRow("stored-layout") << "store"
                                       << "";
    }
    void deepDocument_takesItsFailurePath()
    {
        QFETCH(QString, source);
        QFETCH(QString, logLine);
        const QByteArray deep = nested(DEPTH);
        const QString refusal =
            QStringLiteral("the document nests elements deeper than %1 levels").arg(Xml::MAX_DEPTH);
        // What the app holds before.
        const XmlElement layout =
            XmlElement::parse(QByteArray("<layout><page><type>home</type></page></layout>"));
        const XmlElement sheet = XmlElement::parse(QByteArray("<sheet><sheetName>Held</sheetName></sheet>"));
        const XmlElement content = XmlElement::parse(QByteArray("<contents><c>held</c></contents>"));
        // Small documents that can be recognised again; the rows with a network reply compare them
        // at the end to see that the refused one replaced nothing.
        model().layout = layout;
        model().sheets->setItems({sheet});
        model().content = content;

        if (source == QLatin1String("layout") || source == QLatin1String("template")) {
            const QByteArray body =
                source == QLatin1String("layout") ? configReply({}, deep) : configReply(deep, {});
            net->handler = [&](const FakeRequest &) { return FakeResponse::ok(body); };
            Http::getInstance().setManager(net);
            model().serverURL = QStringLiteral("https://customer.example");
            ServiceController &sc = ServiceController::getInstance();
            sc.resetPopup();
            sc.getConfig();
            // The reply is handled asynchronously, and the OK button on the popup is the sign that
            // the attempt has ended. The long timeout leaves room for a document of this size on a
            // slow machine.
            QTRY_VERIFY_WITH_TIMEOUT(sc.popup()->hasOkButton(), 60000);
            QVERIFY(sc.popup()->subline().endsWith(QStringLiteral(" (getConfigError)")));
        } else if (source == QLatin1String("content")) {
            // The catalogue also lists a file beside the deep part, so that acting on it in spite
            // of the refusal would show up as a second request.
            const QByteArray catalogue =
                "<result><contents>" + deep +
                "</contents><file md5hash=\"00\">https://content.example/a</file></result>";
            net->handler = [&](const FakeRequest &) { return FakeResponse::ok(catalogue); };
            Http::getInstance().setManager(net);
            model().serverURL = QStringLiteral("https://customer.example");
            model().password = QStringLiteral("digest");
            ContentController &cc = ContentController::getInstance();
            cc.getContent();
            QTRY_VERIFY_WITH_TIMEOUT(!cc.isUpdating(), 60000);
            QVERIFY(cc.hadErrors);
            // Nothing was fetched on the word of the refused catalogue.
            QCOMPARE(net->requests.size(), 1);
        } else if (source == QLatin1String("lead")) {
            const QString path = QDir(model().leadDirectory).filePath(QStringLiteral("77.xml"));
            const QByteArray file = "<lead><id>77</id><name>Deep</name>" + deep + "</lead>";
            TestEnv::writeFile(path, file);
            LeadReference ref;
            ref.id = QStringLiteral("77");
            ref.name = QStringLiteral("Deep");
            ref.fileURL = StorageController::leadFileURL(path);
            // As a previous run left it: the deep lead is the one to open at start.
            storage().store().setValue(QStringLiteral("leads"),
                                       SettingsStore::toList(QList<LeadReference>{ref}));
            storage().store().setValue(QStringLiteral("leadSelected"), 0);
            // restart() opens the store anew, so the list of leads and the selection have to be
            // written out first.
            QVERIFY(storage().store().flush());
            restart();
            QVERIFY(model().currentLead.isNull());
            // The selection is dropped because its lead could not be opened, but the entry stays
            // in the list and the file is marked as kept, so the user's data is not lost.
            QCOMPARE(model().leadSelected(), -1);
            QCOMPARE(model().leads->size(), 1);
            QVERIFY(storage().isKeptUnparsable(path));
            // Kept byte for byte, also through the next save.
            QVERIFY(storage().saveStatus());
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), file);
        } else {
            // The stored layout is one string in the settings, so this row reaches the parser by
            // way of the store and not through a reply or a file.
            storage().store().setValue(QStringLiteral("layout"),
                                       QString::fromLatin1("<layout>" + deep + "</layout>"));
            QVERIFY(storage().store().flush());
            restart();
            QVERIFY(model().layout.isNull());
        }
        // The Http object is shared by the whole process, so the fake network is taken out again
        // before the next row.
        Http::getInstance().setManager(nullptr);
        // The two other rows went through restart(), which cleared the held documents, so the
        // comparison makes sense only for the replies from the network.
        if (source != QLatin1String("lead") && source != QLatin1String("store")) {
            QCOMPARE(model().layout, layout);
            QCOMPARE(model().sheets->size(), 1);
            QCOMPARE(model().sheets->at(0), sheet);
            QCOMPARE(model().content, content);
        }
        // The prefix and the refusal must follow each other directly in the log, which ties the
        // reason to the place that reported it. On failure the last 2000 characters of the log are
        // printed.
        if (!logLine.isEmpty())
            QVERIFY2(TestEnv::logText().contains(logLine + refusal),
                     qPrintable(TestEnv::logText().right(2000)));
    }
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
