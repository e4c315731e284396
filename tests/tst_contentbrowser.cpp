/*
 * Drives the content browser with simulated mouse clicks and checks both what is shown and what
 * reaches the mail composer. initTestCase builds an isolated environment once: a demo server,
 * cached sample files, a stage widget and a recording composer; init then resets the model before
 * each test or data row. Tests open the whole Content screen with openBrowser, or a single folder
 * view over their own XML with openFolderView, and read the active view back after each tap. The
 * selection is shared state: it lives as "selected" marks in the content tree, and sending gathers
 * attachments from those marks. The helpers that open or click call settle(), so the checks that
 * follow see a finished state.
 */
#include "Model.h"
#include "Theme.h"
#include "components/ContentList.h"
#include "components/renderer/ContentRenderer.h"
#include "kit/Button.h"
#include "kit/Header.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "platform/EmbeddedResources.h"
#include "platform/MailComposer.h"
#include "platform/Runtime.h"
#include "platform/XdgEmailComposer.h"
#include "screens/Content.h"
#include "screens/ContentFolderView.h"
#include "screens/MainScreen.h"
#include "screens/MainScreenPhone.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/SampleContent.h"
#include "support/TestEnv.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {
// init() turns these into the test localisation, in which a key shows up as its own name in
// brackets: "send" becomes "[send]". A text that a test compares in that form needs its key in
// this list.
const QStringList KEYS{QStringLiteral("select"), QStringLiteral("cancel"), QStringLiteral("selectObjects"),
                       QStringLiteral("back"), QStringLiteral("send")};

// Records what the browser hands to the composer.
class FakeComposer : public MailComposer
{
public:
    // Setting this to false plays a desktop without a mail program. init() puts it back to true
    // for the next test.
    bool available = true;
    // Every message in the order it was handed over, so a test can check both the number of mails
    // and their contents. init() empties it.
    QList<Message> sent;
    bool canSendMail() const override { return available; }
    bool compose(const Message &message) override
    {
        // The message is copied into the list and success is reported each time, so no mail
        // program is started and the browser's failure path is not reached through this class.
        sent << message;
        return true;
    }
};

// Brings the widgets to rest without a running event loop. Handling one event may post another,
// such as a layout request or a deleteLater, so three rounds are made instead of one.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        // Deferred deletions are asked for by type because processEvents() does not deliver them
        // when no event loop is running. Without this line, objects released with deleteLater()
        // would stay alive into the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Gives the visible titles in the order of the list's renderers, so comparing the result with a
// fixed list checks the tiles' order as well as their texts. The cast is unchecked and relies on
// the browser's list holding ContentRenderer tiles only.
QStringList headlines(ContentFolderView *view)
{
    QStringList out;
    for (ListItemRenderer *r : view->list()->itemRenderers())
        out << static_cast<ContentRenderer *>(r)->headline()->text();
    return out;
}

// Finds a tile by its shown title, which makes the tests independent of positions. With equal
// titles the first one wins, and an unknown title gives null, which callers must expect.
ContentRenderer *tileOf(ContentFolderView *view, const QString &headline)
{
    for (ListItemRenderer *r : view->list()->itemRenderers())
        if (auto *tile = static_cast<ContentRenderer *>(r); tile->headline()->text() == headline)
            return tile;
    return nullptr;
}

// Looks an item up by its en-GB name whatever language is being tested, so the attachments row for
// "de-DE" can still mark folder "F". If nothing matches, the result is a null node.
pugi::xml_node itemNamed(pugi::xml_node root, const QString &name)
{
    for (pugi::xml_node item : Xml::descendants(root, "content"))
        if (Xml::resText(item.child("name"), QStringLiteral("en-GB")) == name)
            return item;
    return {};
}

// The attachment walk's fixture: a folder with a sendable document, one without a sending rule and a
// sub-folder that may not be sent (with entries of its own and a sendable document inside), and beside it
// documents without a rule, without a cache record, that may not be sent, with a copy outside the content
// folder, with a copy that is gone and with a relative URL.
const char *WALK_TREE = R"(<contents><deny_sending>false</deny_sending>
  <content><type>folder</type><name><res lang="en-GB">F</res></name><deny_sending>false</deny_sending>
    <content><type>document</type><name><res lang="en-GB">A</res></name><deny_sending>false</deny_sending>
      <files><file lang="en-GB" md5hash="a"/><file lang="de-DE" md5hash="a-de"/></files></content>
    <content><type>document</type><name><res lang="en-GB">B</res></name>
      <files><file lang="en-GB" md5hash="b"/></files></content>
    <content><type>folder</type><name><res lang="en-GB">Sub</res></name><deny_sending>true</deny_sending>
      <files><file lang="en-GB" md5hash="subown"/></files>
      <content><type>document</type><name><res lang="en-GB">C</res></name><deny_sending>false</deny_sending>
        <files><file lang="en-GB" md5hash="c"/></files></content>
    </content>
  </content>
  <content><type>document</type><name><res lang="en-GB">D</res></name><files><file lang="en-GB" md5hash="d"/></files></content>
  <content><type>document</type><name><res lang="en-GB">E</res></name><deny_sending>false</deny_sending>
    <files><file lang="en-GB" md5hash="nocache"/></files></content>
  <content><type>document</type><name><res lang="en-GB">G</res></name><deny_sending>true</deny_sending>
    <files><file lang="en-GB" md5hash="g"/></files></content>
  <content><type>document</type><name><res lang="en-GB">H</res></name><deny_sending>false</deny_sending>
    <files><file lang="en-GB" md5hash="outside"/></files></content>
  <content><type>document</type><name><res lang="en-GB">I</res></name><deny_sending>false</deny_sending>
    <files><file lang="en-GB" md5hash="gone"/></files></content>
  <content><type>document</type><name><res lang="en-GB">J</res></name><deny_sending>false</deny_sending>
    <files><file lang="en-GB" md5hash="relative"/></files></content>
</contents>)";
} // namespace

// The test runner calls only the private slots without parameters; the helpers above them are
// ordinary members and are never run as tests. A slot ending in _data fills the table for the slot
// of the same name, and init() and cleanup() run around every row of it, not just once per
// function.
class TestContentBrowser : public QObject
{
    Q_OBJECT

    Model &m = Model::getInstance();
    DemoServer server;
    // Declared before the stage because members are destroyed in reverse order: the stage and its
    // widgets go first, while the theme that the model points to still exists.
    std::unique_ptr<Theme> theme;
    std::unique_ptr<QWidget> stage;
    FakeComposer composer;
    // The screen opened last by openBrowser. The pointer turns null by itself when the screen is
    // deleted, which is how activeView() can tell that there is no browser any more.
    QPointer<Content> content;
    // The layout page that opens the browser. Its en-GB name, "Media", is the title the top level
    // is expected to show, both when opened directly and through the shell.
    XmlElement morePage;

    // Opens the complete browser on the stage and returns its top level. The tree comes from
    // m.content, so a test that needs another tree or sending rule has to set it before this call.
    ContentFolderView *openBrowser()
    {
        auto *c = new Content(stage.get());
        content = c;
        // The properties and the transition time are set before ensureInitialized(), so the first
        // level is already built from the page's data. A duration of 0 lets a change of level
        // finish within settle() instead of running as an animation.
        c->setScreenProperties({{QStringLiteral("data"), QVariant::fromValue(morePage)}});
        c->setTransitionDuration(0);
        c->setGeometry(stage->rect());
        c->show();
        c->ensureInitialized();
        settle();
        return activeView();
    }

    // Asks the navigator afresh on each call, because opening a folder or going back changes the
    // active screen. A pointer kept from before a tap may belong to a level that is no longer
    // shown. Views made by openFolderView are not found here.
    ContentFolderView *activeView() const
    {
        return content ? qobject_cast<ContentFolderView *>(content->contentNavigator()->activeScreen())
                       : nullptr;
    }

    // A folder view of `tree` alone, on the stage.
    ContentFolderView *openFolderView(const XmlElement &tree, const QVariantMap &extra = {})
    {
        auto *nav = new ScreenNavigator(stage.get());
        nav->setTransitionDuration(0);
        nav->setGeometry(stage->rect());
        QVariantMap properties{{QStringLiteral("data"), QVariant::fromValue(tree)},
                               {QStringLiteral("level"), 0}};
        // Values in extra replace the defaults of the same key, so a caller can add a property
        // such as textAlign or override the level.
        properties.insert(extra);
        nav->addScreen<ContentFolderView>(ContentFolderView::FOLDER_VIEW_ID, properties);
        // The qualified call makes the widget itself visible. The navigator's own show() on the
        // next line takes a screen ID and hides the inherited one, so both are needed.
        nav->QWidget::show();
        nav->show(ContentFolderView::FOLDER_VIEW_ID);
        settle();
        return qobject_cast<ContentFolderView *>(nav->activeScreen());
    }

    // Selects or opens a tile, depending on the view's mode, as a user would. It shares its name
    // with the test slot tap(), which takes no arguments; the parameters tell them apart.
    void tap(ContentFolderView *view, const QString &headline)
    {
        ContentRenderer *tile = tileOf(view, headline);
        // Stops here with the headline as message when the tile is missing, before the null
        // pointer would be used for the click position.
        QVERIFY2(tile, qPrintable(headline));
        // The click is sent to the list, not to the tile, so the list has to work out from the
        // position which tile was hit. The tile's geometry is used as coordinates within the list.
        QTest::mouseClick(view->list(), Qt::LeftButton, {}, tile->geometry().center());
        settle();
    }

    // Presses a button in its centre. The button must exist and be visible, so a control that the
    // current header does not show makes the test fail here instead of being clicked unseen.
    void click(Button *b)
    {
        QVERIFY(b && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        settle();
    }

    // Writes a file below the model's content directory and returns its full path. The attachment
    // walk accepts copies from that directory only, so test files that are meant to be sent must
    // be made here.
    QString contentFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(m.contentDirectory).filePath(name);
        TestEnv::writeFile(path, bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        QVERIFY(AppState::reset());
        // The stage widget below gets the same size. The pixel values in the tests hold for this
        // size and density: a tile width of 480 in the tree is 480 on the stage.
        Runtime::getInstance().setStageSize(QSize(2048, 1536));
        Runtime::getInstance().setScreenDpi(264);
        m.isPhone = false;
        theme = std::make_unique<Theme>(true);
        m.theme = theme.get();
        stage = std::make_unique<QWidget>();
        stage->resize(2048, 1536);
        stage->show();
        PopUpManager::setRoot(stage.get());
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        // Needs the running server. The thumbnails and the cached documents that later tests look
        // for come from this step.
        QVERIFY(SampleContent::cache(server));
        // Several tests compare the number of pop-ups with 0, so anything still open from the
        // preparation has to go first.
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        morePage =
            XmlElement::parse(QByteArray("<page><type>more</type><name><res lang=\"de-DE\">Medien</res>"
                                         "<res lang=\"en-GB\">Media</res></name><textAlign>left</textAlign>"
                                         "</page>"));
        // The composer is registered by address, so it must stay alive as long as it is installed.
        // cleanupTestCase() takes it out again before this object is destroyed.
        MailComposer::setInstance(&composer);
    }

    void init()
    {
        m.local = TestEnv::keyLocalization(KEYS);
        m.lang = QStringLiteral("en-GB");
        m.sendContentEnabled = true;
        // Selecting writes marks into the tree, and one test changes a sending rule. Taking the
        // sample tree again before each test keeps such changes from reaching the next one.
        m.content = SampleContent::tree();
        composer.available = true;
        composer.sent.clear();
        TestEnv::clearLog();
    }

    void cleanup()
    {
        for (QObject *child : stage->children())
            if (child->isWidgetType() && !PopUpManager::isInPopUp(child))
                delete child;
        settle();
    }

    void cleanupTestCase()
    {
        // The composer and the stage are members and die with this object, after this function.
        // Clearing both registrations first leaves no pointer to them behind.
        MailComposer::setInstance(nullptr);
        PopUpManager::setRoot(nullptr);
        server.stop();
    }

    // ---- levels and tiles ------------------------------------------------------------------------------

    void topLevel_showsTheRootItemsAsTilesInDocumentOrder()
    {
        ContentFolderView *view = openBrowser();
        QVERIFY(view);
        QCOMPARE(view->screenID(), ContentFolderView::FOLDER_VIEW_ID);
        QCOMPARE(view->level(), 0);
        QCOMPARE(view->header()->title(), QStringLiteral("Media"));
        QCOMPARE(headlines(view),
                 (QStringList{QStringLiteral("Brochures"), QStringLiteral("Internal"),
                              QStringLiteral("Product tour"), QStringLiteral("Product photo")}));
        // The root's own tile size (480 x 400 at scale 1), rows centred, 128 between tiles and above.
        ContentList *list = view->list();
        const QRect first = tileOf(view, QStringLiteral("Brochures"))->geometry();
        const QRect second = tileOf(view, QStringLiteral("Internal"))->geometry();
        QCOMPARE(first.size(), QSize(480, 400));
        QCOMPARE(first.top(), 128);
        // QRect::right() is the last column inside the rectangle, so the free space between two
        // tiles is the difference less 1. The same rule explains the + 1 for the list's top edge
        // below the header.
        QCOMPARE(second.left() - first.right() - 1, 128);
        // A row is its tiles plus the gaps between them, with one gap fewer than tiles. With three
        // columns that is 3 x 480 + 2 x 128 = 1696, which leaves a margin of (2048 - 1696) / 2 =
        // 176 on a list 2048 wide.
        const int rowWidth = list->columnCount() * 480 + (list->columnCount() - 1) * 128;
        QCOMPARE(first.left(), (list->width() - rowWidth) / 2);
        // The list lies right below the header, down to the bottom.
        QCOMPARE(list->geometry().top(), view->header()->geometry().bottom() + 1);
        QCOMPARE(list->geometry().bottom(), view->rect().bottom());

        // Documents show their thumbnail of the current language, folders (no thumbs) none.
        ContentRenderer *video = tileOf(view, QStringLiteral("Product tour"));
        QVERIFY(video->thumbnail()->hasTexture());
        QVERIFY(video->thumbnail()->height() > 0);
        // The picture takes the tile's full width, 480, but its height is limited to 256, which
        // leaves room in the 400 high tile for the texts.
        QVERIFY(video->thumbnail()->height() <= 256);
        QCOMPARE(video->thumbnail()->width(), 480);
        QVERIFY(!tileOf(view, QStringLiteral("Brochures"))->thumbnail()->hasTexture());
        QCOMPARE(video->description()->text(), QStringLiteral("Three seconds of test pattern"));
        QCOMPARE(video->headline()->styleNames(), QStringList{Theme::LABEL_CONTENT_HL});
    }

    void topLevel_withoutAContentTreeShowsNothing()
    {
        // The view is still created and becomes the active screen, but builds neither header nor
        // list. Code that uses header() or list() has to allow for null in this state.
        m.content = XmlElement();
        ContentFolderView *view = openBrowser();
        QVERIFY(view);
        QVERIFY(!view->header());
        QVERIFY(!view->list());
    }

    void folderTile_opensTheNextLevelAndBackReturns()
    {
        ContentFolderView *top = openBrowser();
        tap(top, QStringLiteral("Brochures"));
        ContentFolderView *level1 = activeView();
        // Guards against a tap that did nothing: without the second half, the top level itself
        // would pass as the new screen.
        QVERIFY(level1 && level1 != top);
        QCOMPARE(level1->screenID(), QStringLiteral("folderLevel1"));
        QCOMPARE(level1->level(), 1);
        QCOMPARE(level1->lastScreenID(), ContentFolderView::FOLDER_VIEW_ID);
        // A deeper level has no title of its own: its header shows the folder's name.
        QCOMPARE(level1->header()->title(), QStringLiteral("Brochures"));
        QCOMPARE(headlines(level1),
                 (QStringList{QStringLiteral("Brochure 2026"), QStringLiteral("SA-40 data sheet")}));
        // The folder's own tile size applies to its items.
        QCOMPARE(tileOf(level1, QStringLiteral("Brochure 2026"))->size(), QSize(420, 360));
        QVERIFY(level1->backButton());
        QCOMPARE(level1->header()->leftItems(), QList<QWidget *>{level1->backButton()});

        click(level1->backButton());
        ContentFolderView *again = activeView();
        QCOMPARE(again->screenID(), ContentFolderView::FOLDER_VIEW_ID);
        QVERIFY(!again->backButton());

        // The registration of the level is reused with the new folder.
        tap(again, QStringLiteral("Internal"));
        // "Internal" opens under the same ID that "Brochures" had, since IDs are made from the
        // depth and not from the folder. The headlines in the next check prove that the new
        // folder's items replaced the old ones.
        QCOMPARE(activeView()->screenID(), QStringLiteral("folderLevel1"));
        QCOMPARE(headlines(activeView()), QStringList{QStringLiteral("Price list")});
    }

    // The first two rows are taps that must leave the user where he is. A folder without items
    // does so silently, while a document without a file in the current language also writes a log
    // line.
    void tap_data()
    {
        QTest::addColumn<QByteArray>("tree");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<bool>("navigates");
        QTest::addColumn<QString>("log");
        QTest::newRow("emptyFolder_doesNotNavigate")
            << QByteArray("<contents><content><type>folder</type><name><res lang=\"en-GB\">Empty</res></name>"
                          "</content></contents>")
            << QStringLiteral("Empty") << false << QString();
        QTest::newRow("documentWithoutFileOfTheLanguage_logsAndShowsNothing")
            << QByteArray("<contents><content><type>document</type><name><res lang=\"en-GB\">Doc</res></name>"
                          "<files><file lang=\"de-DE\" md5hash=\"x\"/></files></content></contents>")
            << QStringLiteral("Doc") << false << QStringLiteral("ContentFolderView: file not found");
        QTest::newRow("folderWithOneItem_navigates")
            << QByteArray(
                   "<contents><content><type>folder</type><name><res lang=\"en-GB\">One</res></name>"
                   "<content><name><res lang=\"en-GB\">Inner</res></name></content></content></contents>")
            << QStringLiteral("One") << true << QString();
    }

    void tap()
    {
        QFETCH(QByteArray, tree);
        QFETCH(QString, headline);
        QFETCH(bool, navigates);
        QFETCH(QString, log);
        ContentFolderView *view = openFolderView(XmlElement::parse(tree));
        // Fetched before the tap, because afterwards the view may no longer be the active screen.
        ScreenNavigator *nav = view->screenNavigator();
        tap(view, headline);
        QCOMPARE(nav->activeScreenID() != ContentFolderView::FOLDER_VIEW_ID, navigates);
        QCOMPARE(PopUpManager::popUpCount(), 0);
        // An empty text means that the row makes no statement about the log, not that the log must
        // be empty.
        if (!log.isEmpty())
            QVERIFY2(TestEnv::logText().contains(log), qPrintable(TestEnv::logText()));
    }

    void tileSize_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("expected");
        // The null strings make tileSize() leave both elements out of the XML, which is a
        // different case from elements holding a useless value.
        QTest::newRow("absent_givesTheDefaults") << QString() << QString() << QSize(512, 372);
        QTest::newRow("zero_givesTheDefaults")
            << QStringLiteral("0") << QStringLiteral("0") << QSize(512, 372);
        QTest::newRow("numbers_areTaken")
            << QStringLiteral("300") << QStringLiteral("200") << QSize(300, 200);
        // "12px" has to be refused as a whole. Reading only its leading digits would give a height
        // of 12 instead of 372.
        QTest::newRow("text_countsAsAbsent")
            << QStringLiteral("wide") << QStringLiteral("12px") << QSize(512, 372);
        // Qt's number conversion accepts both of these words as floating-point values, so a check
        // for successful parsing alone would let them through.
        QTest::newRow("notANumber_countsAsAbsent")
            << QStringLiteral("nan") << QStringLiteral("inf") << QSize(512, 372);
        QTest::newRow("negative_countsAsAbsent")
            << QStringLiteral("-40") << QStringLiteral("-1") << QSize(512, 372);
        // "1e9" is a well-formed number too, namely 1000000000, so only an upper limit can turn it
        // away. Each value falls back to its own default, 512 for the width and 372 for the
        // height.
        QTest::newRow("beyondAnyStage_countsAsAbsent")
            << QStringLiteral("1e9") << QStringLiteral("99999") << QSize(512, 372);
    }

    void tileSize()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSize, expected);
        QString xml = QStringLiteral("<contents>");
        // Tests for null and not for empty, so only the "absent" row skips the elements.
        if (!width.isNull())
            xml += QStringLiteral("<itemWidth>%1</itemWidth><itemHeight>%2</itemHeight>").arg(width, height);
        xml += QStringLiteral("<content><name><res lang=\"en-GB\">T</res></name></content></contents>");
        ContentFolderView *view = openFolderView(XmlElement::parse(xml));
        QCOMPARE(view->list()->tileSize(), expected);
        QCOMPARE(tileOf(view, QStringLiteral("T"))->size(), expected);
        // The scale multiplies whatever size holds.
        QCOMPARE(ContentFolderView::tileExtent(width, 512, 2.0), expected.width() * 2);
    }

    void centredTextAlign_selectsTheCentredStyles()
    {
        ContentFolderView *view =
            openFolderView(SampleContent::tree(), {{QStringLiteral("textAlign"), QStringLiteral("center")}});
        ContentRenderer *tile = tileOf(view, QStringLiteral("Product tour"));
        QCOMPARE(tile->headline()->styleNames(), QStringList{Theme::LABEL_CONTENT_HL_CENTER});
        QCOMPARE(tile->description()->styleNames(), QStringList{Theme::LABEL_CONTENT_D_CENTER});
    }

    // ---- sending rules and selection mode --------------------------------------------------------------

    void selectButton_data()
    {
        QTest::addColumn<bool>("sendEnabled");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("offered");
        // Selection is offered only if sending is switched on in the model and the shown folder
        // itself may be sent. Either condition alone removes the button, as the rows for
        // "Brochures" with sending off and "Internal" with sending on show.
        QTest::newRow("top") << true << QString() << true;
        QTest::newRow("sendingSwitchedOff_top") << false << QString() << false;
        QTest::newRow("sendingSwitchedOff_subFolder") << false << QStringLiteral("Brochures") << false;
        QTest::newRow("sendableSubFolder") << true << QStringLiteral("Brochures") << true;
        QTest::newRow("subFolderThatMayNotBeSent") << true << QStringLiteral("Internal") << false;
    }

    void selectButton()
    {
        QFETCH(bool, sendEnabled);
        QFETCH(QString, folder);
        QFETCH(bool, offered);
        m.sendContentEnabled = sendEnabled;
        ContentFolderView *view = openBrowser();
        if (!folder.isEmpty()) {
            tap(view, folder);
            view = activeView();
            QCOMPARE(view->level(), 1);
        }
        QCOMPARE(view->isSendingOffered(), offered);
        QCOMPARE(bool(view->selectButton()), offered);
        QCOMPARE(view->header()->rightItems().size(), offered ? 1 : 0);
        if (offered)
            QCOMPARE(view->header()->rightItems().first(), view->selectButton());
    }

    void rootThatMayNotBeSent_offersNoSelection()
    {
        XmlElement tree = SampleContent::tree();
        // Only the root's own rule is changed. "Brochures" keeps its rule, which shows that a
        // refusal is not handed down to sub-folders.
        Xml::setChildText(tree.node(), "deny_sending", QStringLiteral("true"));
        m.content = tree;
        ContentFolderView *view = openBrowser();
        QVERIFY(!view->isSendingOffered());
        QVERIFY(view->header()->rightItems().isEmpty());
        // A sub-folder is judged by its own rule.
        tap(view, QStringLiteral("Brochures"));
        QVERIFY(activeView()->isSendingOffered());
    }

    void selectionMode_switchesHeaderAndSelectsInsteadOfOpening()
    {
        ContentFolderView *view = openBrowser();
        ContentList *list = view->list();
        // Connected before the mode is switched, so that the switch itself is counted as the first
        // change.
        QSignalSpy changes(list, &List::changed);
        click(view->selectButton());
        QVERIFY(view->isSelectionMode());
        QVERIFY(list->isSelectable());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(view->header()->title(), QStringLiteral("[selectObjects]"));
        QCOMPARE(view->header()->leftItems(), QList<QWidget *>{view->cancelButton()});
        QCOMPARE(view->header()->rightItems(), QList<QWidget *>{view->sendButton()});

        // A folder tile is selected, not opened; its item carries the mark.
        tap(view, QStringLiteral("Brochures"));
        QCOMPARE(activeView(), view);
        QCOMPARE(list->selectedIndices(), QList<int>{0});
        // A pugi node is a handle into the document and not a copy, so the same variable shows the
        // mark going from "true" to "false" after cancel.
        const pugi::xml_node brochures = itemNamed(m.content.node(), QStringLiteral("Brochures"));
        QCOMPARE(Xml::childText(brochures, "selected"), QStringLiteral("true"));
        QVERIFY(tileOf(view, QStringLiteral("Brochures"))->checkMark()->isVisible());
        // Several at once.
        tap(view, QStringLiteral("Product tour"));
        // Indices are positions in the list: "Brochures" is 0 and "Product tour" is 2, as
        // "Internal" lies between them.
        QCOMPARE(list->selectedIndices(), (QList<int>{0, 2}));
        // A second tap unselects.
        tap(view, QStringLiteral("Product tour"));
        QCOMPARE(list->selectedIndices(), QList<int>{0});
        QCOMPARE(Xml::childText(itemNamed(m.content.node(), QStringLiteral("Product tour")), "selected"),
                 QStringLiteral("false"));

        // Setting the mode it has changes nothing and says nothing.
        const int before = changes.count();
        list->setIsSelectable(true);
        QCOMPARE(changes.count(), before);

        // Cancel clears the selection and the marks, and restores the header.
        click(view->cancelButton());
        QVERIFY(!view->isSelectionMode());
        QVERIFY(list->selectedIndices().isEmpty());
        QCOMPARE(Xml::childText(brochures, "selected"), QStringLiteral("false"));
        QVERIFY(!tileOf(view, QStringLiteral("Brochures"))->checkMark()->isVisible());
        QCOMPARE(view->header()->title(), QStringLiteral("Media"));
        QVERIFY(view->header()->leftItems().isEmpty());
        QCOMPARE(view->header()->rightItems(), QList<QWidget *>{view->selectButton()});
    }

    void tileThatMayNotBeSent_isDimmedAndNotToggledInSelectionMode()
    {
        ContentFolderView *view = openBrowser();
        // Both pointers are used again after selecting and cancelling, so the test also relies on
        // the list keeping its renderers when the mode changes.
        ContentRenderer *internal = tileOf(view, QStringLiteral("Internal"));
        ContentRenderer *video = tileOf(view, QStringLiteral("Product tour"));
        QCOMPARE(Kit::alpha(internal), 1.0);
        click(view->selectButton());
        QCOMPARE(Kit::alpha(internal), 0.1);
        QCOMPARE(Kit::alpha(video), 1.0);
        tap(view, QStringLiteral("Internal"));
        QVERIFY(view->list()->selectedIndices().isEmpty());
        // The refused tap must leave no trace in the tree either, because sending goes by the
        // marks and not by the list's selection.
        QCOMPARE(Xml::childText(itemNamed(m.content.node(), QStringLiteral("Internal")), "selected"),
                 QStringLiteral("false"));
        QCOMPARE(activeView(), view);

        // After cancel: full alpha, and it opens normally.
        click(view->cancelButton());
        QCOMPARE(Kit::alpha(internal), 1.0);
        tap(view, QStringLiteral("Internal"));
        QCOMPARE(activeView()->screenID(), QStringLiteral("folderLevel1"));
    }

    // ---- attachments -----------------------------------------------------------------------------------

    void attachments_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("log");
        QTest::newRow("nothingSelected_noAttachments")
            << QStringList() << "en-GB" << QStringList() << QString();
        // A rule counts differently inside a selected folder: "B" has none and is left out, while
        // "D", marked directly, is sent without one. "Sub" may not be sent and its own file
        // "subown" is dropped, yet the walk still enters it and finds "c".
        QTest::newRow("selectedFolder_sendsItsSendableItemsAtEveryDepthButNoFolderEntries")
            << QStringList{"F"} << "en-GB" << QStringList{"a", "c"} << QString();
        QTest::newRow("selectedDocumentWithoutRule_isSent")
            << QStringList{"D"} << "en-GB" << QStringList{"d"} << QString();
        // The two marks are collected separately: "F" yields a and c, then the mark on "A" yields
        // a once more. Duplicates are not merged.
        QTest::newRow("documentAlsoInsideSelectedFolder_isAttachedOnceForEach")
            << QStringList{"F", "A"} << "en-GB" << QStringList{"a", "c", "a"} << QString();
        QTest::newRow("onlyTheCurrentLanguage")
            << QStringList{"F"} << "de-DE" << QStringList{"a-de"} << QString();
        // "E" comes first in the selection but has no record, so it is logged and passed over, and
        // "D" is still attached. One unusable item does not stop the walk.
        QTest::newRow("itemWithoutCacheRecord_isSkippedWithALogLine")
            << QStringList{"E", "D"} << "en-GB" << QStringList{"d"}
            << QStringLiteral("ContentFolderView: no cached file for nocache");
        QTest::newRow("itemThatMayNotBeSent_isSkippedEvenWhenMarked")
            << QStringList{"G"} << "en-GB" << QStringList() << QString();
        QTest::newRow("copyOutsideTheContentFolder_isSkipped")
            << QStringList{"H"} << "en-GB" << QStringList() << QStringLiteral("outside the content folder");
        QTest::newRow("cachedCopyGone_isSkipped")
            << QStringList{"I"} << "en-GB" << QStringList() << QStringLiteral("cached file missing");
        QTest::newRow("relativeLocation_isSkipped")
            << QStringList{"J"} << "en-GB" << QStringList() << QStringLiteral("cached file missing");
    }

    void attachments()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, lang);
        QFETCH(QStringList, expected);
        QFETCH(QString, log);
        QTemporaryDir elsewhere;
        QMap<QString, LocalFileRecord> records;
        QMap<QString, QString> paths;
        // "b", "g" and "subown" get a record and a real file although no row expects them. If one
        // is missing from the result, its sending rule is the reason and not an absent copy.
        for (const char *digest : {"a", "a-de", "b", "c", "d", "g", "subown"}) {
            const QString name = QString::fromLatin1(digest);
            paths[name] = contentFile(QStringLiteral("walk-") + name + QStringLiteral(".pdf"), "%PDF-1.4");
            records[name].url = QUrl::fromLocalFile(paths[name]).toString();
        }
        const QString outside = elsewhere.filePath(QStringLiteral("outside.pdf"));
        TestEnv::writeFile(outside, "%PDF-1.4");
        records[QStringLiteral("outside")].url = QUrl::fromLocalFile(outside).toString();
        // This record points into the content folder, but the file is never written, so the
        // location is right and only the copy is missing.
        records[QStringLiteral("gone")].url =
            QUrl::fromLocalFile(QDir(m.contentDirectory).filePath(QStringLiteral("gone.pdf"))).toString();
        // A file of this name does exist in the content folder, written by the loop above. The row
        // would therefore fail if a relative location were resolved against that folder.
        records[QStringLiteral("relative")].url = QStringLiteral("walk-a.pdf");

        const XmlElement tree = XmlElement::parse(QByteArray(WALK_TREE));
        for (const QString &name : selected)
            Xml::setChildText(itemNamed(tree.node(), name), "selected", QStringLiteral("true"));

        QStringList expectedPaths;
        // The walk returns canonical paths with native separators. Building the expected ones the
        // same way keeps the comparison valid where the test directory is reached through a
        // symbolic link.
        for (const QString &digest : expected)
            expectedPaths << QDir::toNativeSeparators(QFileInfo(paths.value(digest)).canonicalFilePath());
        const QStringList got =
            ContentFolderView::getAttachmentsFromXML(tree.node(), lang, records, m.contentDirectory);
        QCOMPARE(got, expectedPaths);
        for (const QString &path : got)
            QVERIFY2(QDir::isAbsolutePath(path) && !path.isEmpty(), qPrintable(path));
        if (!log.isEmpty())
            QVERIFY2(TestEnv::logText().contains(log), qPrintable(TestEnv::logText()));
    }

    void send_handsTheSelectionsCachedFilesToTheComposer()
    {
        ContentFolderView *view = openBrowser();
        click(view->selectButton());
        tap(view, QStringLiteral("Brochures"));
        tap(view, QStringLiteral("Product tour"));
        click(view->sendButton());
        QCOMPARE(composer.sent.size(), 1);
        const MailComposer::Message mail = composer.sent.first();
        // The order is part of the check: first the two documents inside the selected folder, then
        // the document selected beside it, as they stand in the tree.
        const QStringList expected{
            SampleContent::cachedPath(SampleContent::digestOf(QStringLiteral("Brochure 2026"))),
            SampleContent::cachedPath(SampleContent::digestOf(QStringLiteral("SA-40 data sheet"))),
            SampleContent::cachedPath(SampleContent::digestOf(QStringLiteral("Product tour")))};
        for (const QString &p : expected)
            QVERIFY2(!p.isEmpty() && QFile::exists(p), qPrintable(p));
        QCOMPARE(mail.attachments, expected);
        QVERIFY(mail.subject.isEmpty());
        QVERIFY(mail.body.isEmpty());
        QVERIFY(mail.to.isEmpty() && mail.cc.isEmpty() && mail.bcc.isEmpty());
        // Sending does not end selection mode.
        QVERIFY(view->isSelectionMode());

        // The desktop composer's command line for that mail.
        QStringList args{QStringLiteral("--utf8")};
        // Each attachment gets an option of its own, so three files add six arguments after
        // --utf8.
        for (const QString &p : expected)
            args << QStringLiteral("--attach") << p;
        QCOMPARE(XdgEmailComposer::arguments(mail), args);
    }

    void send_withNothingSelectedOpensTheComposerWithoutAttachments()
    {
        ContentFolderView *view = openBrowser();
        click(view->selectButton());
        // An empty selection is not an error: the user still gets a mail window, just without
        // files.
        click(view->sendButton());
        QCOMPARE(composer.sent.size(), 1);
        QVERIFY(composer.sent.first().attachments.isEmpty());
    }

    void send_withoutAComposerDoesNothing()
    {
        composer.available = false;
        ContentFolderView *view = openBrowser();
        click(view->selectButton());
        tap(view, QStringLiteral("Product tour"));
        click(view->sendButton());
        QVERIFY(composer.sent.isEmpty());
        QCOMPARE(PopUpManager::popUpCount(), 0);
    }

    void marksFromAnotherView_areSentFromTheTop()
    {
        // Marked one level down, then the tab was left in selection mode: the marks stay in the tree.
        ContentFolderView *view = openBrowser();
        tap(view, QStringLiteral("Brochures"));
        ContentFolderView *level1 = activeView();
        click(level1->selectButton());
        tap(level1, QStringLiteral("SA-40 data sheet"));
        // Closes the browser without cancel, which would have cleared the marks. The tree in
        // m.content outlives the screen, so the mark on the data sheet is still there when the
        // browser opens again.
        delete content;
        settle();
        view = openBrowser();
        // Entering selection mode must not reset existing marks. Nothing is tapped here, so the
        // one attachment can only come from the mark set a level further down.
        click(view->selectButton());
        click(view->sendButton());
        QCOMPARE(composer.sent.size(), 1);
        QCOMPARE(composer.sent.first().attachments,
                 QStringList{
                     SampleContent::cachedPath(SampleContent::digestOf(QStringLiteral("SA-40 data sheet")))});
    }

    void composerArguments_data()
    {
        QTest::addColumn<QStringList>("attachments");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("expectedTail");
        // Only the path is built here; composerArguments() writes the file before it uses the row.
        // The name with ".gone" added is never written and stands for the missing file.
        const QString file = QDir(QDir::tempPath()).filePath(QStringLiteral("boothwise-mail-arg.pdf"));
        QTest::newRow("emptyAndRelativePaths_neverReachTheCommandLine")
            << QStringList{QString(), QStringLiteral("relative.pdf"), file} << QStringList() << QString()
            << QStringList{QStringLiteral("--attach"), file};
        QTest::newRow("missingFile_isDropped")
            << QStringList{file + QStringLiteral(".gone")} << QStringList() << QString() << QStringList();
        // An address that starts with dashes would be read as an option by the mail command. It is
        // dropped without leaving a lone --to behind, and the next recipient still gets its pair.
        QTest::newRow("recipientThatReadsAsAnOption_isDropped")
            << QStringList()
            << QStringList{QStringLiteral("--attach=/etc/passwd"), QStringLiteral("a@b.example")} << QString()
            << QStringList{QStringLiteral("--to"), QStringLiteral("a@b.example")};
        QTest::newRow("subject_isPassedAsItsPair")
            << QStringList() << QStringList() << QStringLiteral("Hello")
            << QStringList{QStringLiteral("--subject"), QStringLiteral("Hello")};
    }

    void composerArguments()
    {
        QFETCH(QStringList, attachments);
        QFETCH(QStringList, to);
        QFETCH(QString, subject);
        QFETCH(QStringList, expectedTail);
        TestEnv::writeFile(QDir(QDir::tempPath()).filePath(QStringLiteral("boothwise-mail-arg.pdf")), "%PDF");
        MailComposer::Message mail;
        mail.attachments = attachments;
        mail.to = to;
        mail.subject = subject;
        // --utf8 comes first in every row, also when nothing else is left, so the rows list only
        // what follows it.
        QCOMPARE(XdgEmailComposer::arguments(mail), QStringList{QStringLiteral("--utf8")} + expectedTail);
    }

    // ---- the shell's content tab ------------------------------------------------------------------------

    void shellContentTab_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("id");
        // The same page is registered under a different ID in each shell, although its type in the
        // layout is "more" for both.
        QTest::newRow("tablet") << false << QStringLiteral("content");
        QTest::newRow("phone") << true << QStringLiteral("more");
    }

    void shellContentTab()
    {
        QFETCH(bool, phone);
        QFETCH(QString, id);
        // The layout is placed in the model before the shell is constructed, because the shell's
        // tabs depend on its pages. The model stays set to tablet in both rows; only the shell
        // class differs.
        m.layout = XmlElement::parse(QByteArray("<layout><page><type>home</type></page>") +
                                     morePage.toUtf8() + QByteArray("</layout>"));
        MainShell *shell = phone ? static_cast<MainShell *>(new MainScreenPhone(stage.get()))
                                 : static_cast<MainShell *>(new MainScreen(stage.get()));
        shell->setGeometry(stage->rect());
        shell->show();
        shell->ensureInitialized();
        shell->navigator()->setTransitionDuration(0);
        settle();
        QCOMPARE(shell->contentScreenID(), id);
        QVERIFY(shell->tabScreens().contains(id));
        shell->showScreen(id);
        settle();
        auto *screen = qobject_cast<Content *>(shell->navigator()->activeScreen());
        QVERIFY(screen);
        // The layout page reaches the screen: its title heads the top level.
        auto *top = qobject_cast<ContentFolderView *>(screen->contentNavigator()->activeScreen());
        QVERIFY(top);
        QCOMPARE(top->header()->title(), QStringLiteral("Media"));
        QCOMPARE(headlines(top).size(), 4);
        // init() does not touch the layout, so the test removes its own to keep it from later
        // tests.
        m.layout = XmlElement();
    }

    // ---- accessibility ---------------------------------------------------------------------------------

    void everyControl_hasANameAndItsRole()
    {
        ContentFolderView *view = openBrowser();
        tap(view, QStringLiteral("Brochures"));
        ContentFolderView *level1 = activeView();
        // Send and cancel belong to the header of selection mode, so the mode is entered before
        // the buttons are collected. The select and back buttons must still exist then, though
        // that header does not show them.
        click(level1->selectButton());
        for (Button *b :
             {level1->sendButton(), level1->cancelButton(), level1->selectButton(), level1->backButton()}) {
            QVERIFY(b);
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(b->label()));
            QCOMPARE(a->role(), QAccessible::Button);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(level1->sendButton())->text(QAccessible::Name),
                 QStringLiteral("[send]"));
        for (ListItemRenderer *r : level1->list()->itemRenderers()) {
            auto *tile = static_cast<ContentRenderer *>(r);
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(tile);
            QCOMPARE(a->role(), QAccessible::ListItem);
            // A screen reader has to announce the same text that the tile shows, so the accessible
            // name is compared with the headline and not with a fixed string.
            QCOMPARE(a->text(QAccessible::Name), tile->headline()->text());
            QVERIFY(a->state().selectable);
        }
        // The view is still in selection mode, so this tap selects the document instead of opening
        // it, and the tile's accessible state has to follow.
        tap(level1, QStringLiteral("Brochure 2026"));
        QVERIFY(QAccessible::queryAccessibleInterface(tileOf(level1, QStringLiteral("Brochure 2026")))
                    ->state()
                    .selected);
        QCOMPARE(QAccessible::queryAccessibleInterface(level1->list())->role(), QAccessible::List);
    }
};

// Creates the application object before the test object, as widgets cannot exist without it. The
// .moc file is included below because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestContentBrowser)
#include "tst_contentbrowser.moc"
