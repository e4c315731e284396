/*
 * Starts the real application again and again inside one test process and checks what each start
 * leaves in the model, the screens, the log and the store. A typical test saves settings to a
 * fresh store, forgets them in the model, starts the engine with a chosen stage size and density,
 * and then reads the outcome. The model, runtime, store and controllers are shared by the whole
 * process, so the state is reset before each test, and the application, its popups and pending
 * deletions are cleared after it. Log lines serve as evidence of order, and guarded pointers as
 * evidence that old widgets are really gone.
 */
#include "Main.h"
#include "Model.h"
#include "Quintaro_Boothwise_v2.h"
#include "Theme.h"
#include "components/popups/ServicePopup.h"
#include "components/popups/TestModePopup.h"
#include "controller/ContentController.h"
#include "controller/DatabaseController.h"
#include "controller/LogUploader.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/AssetStore.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextureAtlas.h"
#include "platform/BoothwiseApplication.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "screens/Login.h"
#include "screens/MainScreen.h"
#include "screens/MainScreenPhone.h"
#include "support/AppState.h"
#include "support/TestEnv.h"
#include "utils/Logger.h"

#include <QDir>
#include <QImage>
#include <QUrl>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace {
const QSize TABLET(2048, 1536);
const QSize PHONE(1242, 2688);

// Missing is a default-constructed element, Empty is a layout element without children, and
// WithPages holds one home page. The first two are kept apart because they reach the store
// differently, though the first screen is expected to be the same for both.
enum class Layout { Missing, Empty, WithPages };

// Throws from its event handler, as a faulty control on a screen would.
class Thrower : public QObject
{
public:
    using QObject::QObject;
    // Counts the events that arrive after the throwing one, which shows that event delivery
    // survived the exception.
    int delivered = 0;
    bool event(QEvent *e) override
    {
        // The exception leaves event() uncaught, and Qt does not handle exceptions from handlers
        // itself, so the application object has to stop it.
        if (e->type() == QEvent::User)
            throw std::runtime_error("screen handler failed");
        if (e->type() == QEvent::User + 1) {
            ++delivered;
            return true;
        }
        return QObject::event(e);
    }
};

// Carries out pending deleteLater calls, so that a QPointer check right afterwards is meaningful.
void flushDeletes()
{
    // A plain processEvents does not reliably carry out deferred deletions outside a running event
    // loop, so they are sent explicitly. The call after it handles whatever the deletions have
    // posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The lines of the log without the "Boothwise <version>\t<date> <time>\t" prefix, checked on every line.
QStringList logMessages()
{
    // The only capture is the text after the second tab, so a line ending in a tab and "Main:
    // showFirstScreen" yields just that message. The version is part of the pattern, so the two
    // have to change together.
    static const QRegularExpression line(
        QStringLiteral("^Boothwise 2\\.0\\.0\\t[A-Z][a-z]{2} [A-Z][a-z]{2} \\d{1,2} \\d{4} \\d{2}:\\d{2}:\\d{2} "
                       "GMT[+-]\\d{4}\\t(.*)$"));
    QStringList out;
    // Skipping empty parts drops the piece after the final line break, which would otherwise count
    // as malformed.
    const QStringList lines = TestEnv::logText().split(u'\n', Qt::SkipEmptyParts);
    for (const QString &l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        // A line of the wrong form is marked and kept rather than dropped, so the positions stay
        // true and a failing test can show the line.
        if (!m.hasMatch()) {
            out.append(QStringLiteral("<malformed> ") + l);
            continue;
        }
        out.append(m.captured(1));
    }
    return out;
}
// Gives the first match, or -1 when there is none. Callers that compare positions must rule out -1
// first, or a missing line would count as an early one.
qsizetype indexOfPrefix(const QStringList &lines, const QString &prefix)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(prefix))
            return i;
    return -1;
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this once before the first test, whereas init and cleanup run around each test
    // function and each data row.
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
    }

    void init()
    {
        // A failed check in init makes QtTest skip the test function, so no test runs on state
        // left over from the one before.
        QVERIFY(AppState::reset());
        // The assignment deletes the previous test's directory, and the shared store is moved to
        // the new one straight after. The directory is kept as a member because
        // lifecycle_savesStatus opens the same path a second time.
        m_storeDir = std::make_unique<QTemporaryDir>();
        StorageController::getInstance().reopenStore(m_storeDir->path());
        Runtime::getInstance().setFileAccessGrantedForTests(true);
        // Start-up is to create the folders.
        Model &model = Model::getInstance();
        // With the paths emptied, a path found later must come from this start. The test for
        // refused access relies on them staying empty.
        model.imageDirectory.clear();
        model.leadDirectory.clear();
        model.contentDirectory.clear();
    }

    void cleanup()
    {
        // The application goes first, while the runtime still has the test's stage and density.
        // Popups can outlive it, so they are removed separately, and the overrides are dropped
        // last.
        m_app.reset();
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        flushDeletes();
        Runtime::getInstance().clearOverrides();
    }

    // The rows spell out one rule: the main screen appears with multimedia mode on, or with both
    // sheets and a layout that has pages. Sheets with an empty layout lead to the login, but
    // adding multimedia to the same row leads to the main screen.
    void firstScreen_followsStoredConfiguration_data()
    {
        QTest::addColumn<bool>("sheets");
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<bool>("multimedia");
        QTest::addColumn<QString>("screen");
        QTest::newRow("empty store") << false << Layout::Missing << false << "login";
        QTest::newRow("sheets, no layout") << true << Layout::Missing << false << "login";
        QTest::newRow("sheets, empty layout") << true << Layout::Empty << false << "login";
        QTest::newRow("sheets, empty layout, multimedia") << true << Layout::Empty << true << "main";
        QTest::newRow("sheets, no layout, multimedia") << true << Layout::Missing << true << "main";
        QTest::newRow("sheets and layout") << true << Layout::WithPages << false << "main";
        QTest::newRow("layout without sheets") << false << Layout::WithPages << false << "login";
        QTest::newRow("multimedia alone") << false << Layout::Missing << true << "main";
    }
    void firstScreen_followsStoredConfiguration()
    {
        QFETCH(bool, sheets);
        QFETCH(Layout, layout);
        QFETCH(bool, multimedia);
        QFETCH(QString, screen);
        storeConfiguration(sheets, layout, multimedia);
        // A tablet stage is used so that the main screen is a MainScreen, which the cast below
        // depends on.
        start(TABLET, 264);
        Main *main = m_app->main();
        QCOMPARE(main->nav->activeScreenID(), screen);
        // The id alone would not show that the right class was built for it, so the widget's type
        // is checked too.
        if (screen == QLatin1String("login"))
            QVERIFY(qobject_cast<Login *>(main->nav->activeScreen()));
        else
            QVERIFY(qobject_cast<MainScreen *>(main->nav->activeScreen()));
        // The root navigator is the only child screen holder of Main and knows both ids.
        QVERIFY(main->nav->has(QStringLiteral("login")));
        QVERIFY(main->nav->has(QStringLiteral("main")));
        QCOMPARE(main->nav->parentWidget(), main);
    }

    void mainShell_classFollowsDevice_data()
    {
        QTest::addColumn<QSize>("stage");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("landscape");
        // 1120 / 200 is exactly 5.6 inches.
        QTest::newRow("exactly 5.6 inches") << QSize(1120, 840) << 200.0 << false << false << false;
        // 1119 / 200 is 5.595 inches, so a single pixel less turns the tablet into a phone, while
        // 5.6 itself still counts as a tablet. Neither row has a tall phone stage, so both
        // orientation flags stay false.
        QTest::newRow("just below 5.6 inches") << QSize(1119, 840) << 200.0 << true << false << false;
        // The longer side is 2688 / 458, about 5.87 inches and so above 5.6, yet a phone is
        // expected, because this stage size is recognised by itself.
        QTest::newRow("tall phone portrait") << PHONE << 458.0 << true << true << false;
        // Big in inches, but the stage marks a tall phone.
        QTest::newRow("tall phone stage at low density") << PHONE << 100.0 << true << true << false;
        // Swapping the sides gives 2688 by 1242, which moves the mark from the portrait flag to
        // the landscape one.
        QTest::newRow("tall phone landscape") << PHONE.transposed() << 458.0 << true << false << true;
        QTest::newRow("tablet") << TABLET << 264.0 << false << false << false;
    }
    void mainShell_classFollowsDevice()
    {
        QFETCH(QSize, stage);
        QFETCH(double, dpi);
        QFETCH(bool, phone);
        QFETCH(bool, portrait);
        QFETCH(bool, landscape);
        // Sheets and pages are stored so that the start goes to a shell; with an empty store it
        // would stop at the login.
        storeConfiguration(true, Layout::WithPages, false);
        start(stage, dpi);
        const Model &model = Model::getInstance();
        QCOMPARE(model.isPhone, phone);
        QCOMPARE(model.isPhoneXPortrait, portrait);
        QCOMPARE(model.isPhoneXLandscape, landscape);
        QWidget *shell = m_app->main()->nav->activeScreen();
        QCOMPARE(m_app->main()->nav->activeScreenID(), QStringLiteral("main"));
        // Both branches put their shell's navigator here, so the checks after them are shared by
        // phone and tablet.
        ScreenNavigator *inner = nullptr;
        if (phone) {
            auto *s = qobject_cast<MainScreenPhone *>(shell);
            QVERIFY(s);
            inner = s->navigator();
            // Only a tall phone in portrait gets the 150 units. A landscape one and the phone just
            // below 5.6 inches both get 100. The scaled value is cut to whole pixels, not rounded.
            QCOMPARE(s->tabsHeight(), int((portrait ? 150 : 100) * model.SCALE));
            // The phone's line is one pixel at any scale, while the tablet's line grows with
            // SCALE.
            QCOMPARE(s->tabsLineHeight(), 1);
        } else {
            auto *s = qobject_cast<MainScreen *>(shell);
            QVERIFY(s);
            inner = s->navigator();
            QCOMPARE(s->tabsHeight(), int(128 * model.SCALE));
            QCOMPARE(s->tabsLineHeight(), int(2 * model.SCALE));
        }
        // The shell publishes its navigator; it fades, stands above the tab area and starts on home.
        QVERIFY(inner);
        // Code below the shell finds the navigator through the model, so it must be this shell's
        // own and not one left from an earlier screen.
        QCOMPARE(model.nav.data(), inner);
        QCOMPARE(inner->transition(), ScreenNavigator::Transition::Fade);
        QVERIFY(inner->has(QStringLiteral("home")));
        QCOMPARE(inner->activeScreenID(), QStringLiteral("home"));
        QVERIFY(inner->activeScreen());
        QCOMPARE(shell->size(), stage);
        // The navigator takes the full width and ends where the tabs begin. With a SCALE of 1, a
        // tablet stage 1536 high would lose 128 + 2 and leave 1406.
        QCOMPARE(inner->geometry(), QRect(0, 0, stage.width(), stage.height() - tabArea(shell)));
    }

    void startupLog_linesInOrderAndFormat()
    {
        start(PHONE, 458);
        const QStringList messages = logMessages();
        // logMessages marks bad lines instead of failing, so the format is enforced here.
        for (const QString &m : messages)
            QVERIFY2(!m.startsWith(QLatin1String("<malformed>")), qPrintable(m));
        // The permission line comes last: file access is settled only after the first screen has
        // been shown.
        const QStringList expected = {
            QStringLiteral("Main: checkDevice: screenDPI:458 isPhone:true isPhoneXPortrait:true "
                           "isPhoneXLandscape:false width:1242 height:2688"),
            QStringLiteral("Main: showFirstScreen"),
            QStringLiteral("Main: initFilePermissions: permission granted"),
        };
        qsizetype at = -1;
        for (const QString &e : expected) {
            // Each search begins behind the previous hit, so other lines may stand between the
            // expected ones but the order must hold. A missing line gives -1, which is not above
            // any value of at, including its starting value.
            const qsizetype found = messages.indexOf(e, at + 1);
            QVERIFY2(found > at, qPrintable(QStringLiteral("missing or out of order: ") + e + u'\n' +
                                            messages.join(u'\n')));
            at = found;
        }
        // The stored state was read between the device check and the first screen.
        const qsizetype loaded = indexOfPrefix(messages, QStringLiteral("StorageController: loading done"));
        // The loop has already proved that the first line exists, so a missing "loading done"
        // line, at -1, fails here.
        QVERIFY(loaded > messages.indexOf(expected.at(0)));
        QVERIFY(loaded < messages.indexOf(expected.at(1)));
        // Access granted: the folders exist.
        const Model &model = Model::getInstance();
        // The emptiness check matters because QDir takes an empty path as the working directory,
        // which exists and would let the test pass.
        QVERIFY(!model.imageDirectory.isEmpty() && QDir(model.imageDirectory).exists());
        QVERIFY(!model.leadDirectory.isEmpty() && QDir(model.leadDirectory).exists());
        QVERIFY(!model.contentDirectory.isEmpty() && QDir(model.contentDirectory).exists());
        QCOMPARE(model.appVersion, QStringLiteral(BOOTHWISE_VERSION));
        QVERIFY(model.atlas && model.atlas->isValid());
        QVERIFY(model.assets);
        QCOMPARE(model.main.data(), static_cast<QWidget *>(m_app->main()));
        QVERIFY(model.theme);
        // The log's lines carry the version handed to it at start.
        QCOMPARE(Logger::getInstance().appVersion(), QStringLiteral(BOOTHWISE_VERSION));
    }

    // What lies below Main asks for a rebuild through the model; only the running Main answers, once.
    void screenRefreshRequest_rebuildsTheScreensOfTheRunningMain()
    {
        start(TABLET, 264);
        m_app.reset(); // an earlier Main must leave no connection behind
        // Completes the deletion of the first Main's widgets before the second one is built, so
        // nothing of the first can answer the request below.
        flushDeletes();
        start(TABLET, 264);
        Main *main = m_app->main();
        // QPointer turns null when its widget is deleted, so a later null means that the old
        // screen was destroyed and not just hidden.
        QPointer<QWidget> before = main->nav->activeScreen();
        QVERIFY(before);
        // The two starts have already logged this line, so later counts are compared with a
        // starting value and not with fixed numbers.
        auto shown = [] { return logMessages().count(QStringLiteral("Main: showFirstScreen")); };
        const qsizetype shownAtStart = shown();
        Model &model = Model::getInstance();
        model.requireScreenRefresh = true;
        model.requestScreenRefresh();
        flushDeletes();
        QVERIFY(!before);
        QCOMPARE(main->nav->activeScreenID(), QStringLiteral("login"));
        QVERIFY(!model.requireScreenRefresh);
        // Two connected Mains would both rebuild and add two lines here instead of one.
        QCOMPARE(shown(), shownAtStart + 1);
        // The language switch takes the same way, and only when asked to.
        before = main->nav->activeScreen();
        model.setLang(-1, true);
        flushDeletes();
        QVERIFY(!before);
        // The count goes on from the same starting value, so the language switch accounts for one
        // rebuild out of the two.
        QCOMPARE(shown(), shownAtStart + 2);
        model.setLang(-1, false);
        QCOMPARE(shown(), shownAtStart + 2);
    }

    void logUpload_reachesTheUploaderOfMain()
    {
        start(TABLET, 264);
        LogUploader *uploader = m_app->main()->logUploader();
        QVERIFY(uploader);
        // With no popup before the call, the one found afterwards must come from this upload.
        QVERIFY(!uploader->uploadPopup());
        DeploymentSettings::getInstance().setBootstrapServer(QString());
        // The call goes to the logger, not to the uploader, because the link between the two that
        // Main provides is what is being tested.
        Logger::getInstance().upload();
        // No bootstrap server configured: the uploader's popup reports the failure.
        QVERIFY(uploader->uploadPopup());
        QVERIFY(uploader->uploadPopup()->hasOkButton());
        QVERIFY(logMessages().contains(
            QStringLiteral("Logger: upload: no bootstrap server address is configured")));
    }

    void unknownDensity_isLoggedAndTakenForTablet()
    {
        storeConfiguration(true, Layout::WithPages, false);
        Runtime::getInstance().setStageSize(QSize(1280, 800));
        // With a density of 0 there is no size in inches to compare with 5.6, so the start has to
        // choose a shell without one.
        Runtime::getInstance().setScreenDpi(0);
        startPrepared();
        QVERIFY(!Model::getInstance().isPhone);
        QVERIFY(qobject_cast<MainScreen *>(m_app->main()->nav->activeScreen()));
        const QStringList messages = logMessages();
        const qsizetype unknown =
            indexOfPrefix(messages, QStringLiteral("Main: checkDevice: screen density unknown"));
        // This must come before the comparison: if the warning were missing, its -1 would lie
        // below the position of any summary line found and the order check would pass.
        QVERIFY(unknown >= 0);
        QVERIFY(indexOfPrefix(messages, QStringLiteral("Main: checkDevice: screenDPI:0 isPhone:false")) >
                unknown);
    }

    void startupAssets_areInTheStoreBeforeTheFirstScreen()
    {
        const QString file = QDir(TestEnv::home()).filePath(QStringLiteral("cached-logo.png"));
        // Unequal sides make the size check below notice a swapped width and height, and not just
        // a missing picture.
        QImage picture(16, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(file));
        Model &model = Model::getInstance();
        const QString url = QUrl::fromLocalFile(file).toString();
        // The two records differ in their last field, "true" here and "false" for the cover, and
        // that decides which file becomes an asset.
        model.localFiles.insert(QStringLiteral("0cc175b9c0f1b6a831c399e269772661"),
                                LocalFileRecord{file, file, url, QStringLiteral("logo"), QStringLiteral("true")});
        model.localFiles.insert(QStringLiteral("92eb5ffee6ae2fec3ad71c777531578f"),
                                LocalFileRecord{file, file, url, QStringLiteral("cover"), QStringLiteral("false")});
        QVERIFY(StorageController::getInstance().saveContent());
        // The records now exist only in the store, so a logo found later shows that the start read
        // them back.
        model.localFiles.clear();
        Runtime::getInstance().setStageSize(TABLET);
        Runtime::getInstance().setScreenDpi(264);
        // startPrepared is not used here, because it expects Main to be started on return, while
        // this start still has pictures to load.
        m_app = std::make_unique<Quintaro_Boothwise_v2>();
        m_app->startEngine();
        Main *main = m_app->main();
        // The pictures load over turns of the event loop; the first screen waits for them.
        QVERIFY(main->nav->activeScreenID().isEmpty());
        QVERIFY(!logMessages().contains(QStringLiteral("Main: showFirstScreen")));
        bool assetThere = false;
        // Takes the answer at the moment the screen changes. Looking only after the wait could not
        // tell a logo loaded in time from one that arrived just after the screen.
        connect(main->nav, &ScreenNavigator::changed, this,
                [&] { assetThere = Model::getInstance().assets->hasTexture(QStringLiteral("logo")); });
        // The macro runs the event loop while it waits, which lets the pictures load. The login is
        // expected because no sheets, pages or multimedia mode were stored.
        QTRY_COMPARE(main->nav->activeScreenID(), QStringLiteral("login"));
        QVERIFY(assetThere);
        QCOMPARE(model.assets->getTexture(QStringLiteral("logo")).size(), QSize(16, 8));
        // Only flagged files become assets.
        QVERIFY(!model.assets->hasTexture(QStringLiteral("cover")));
        // The permission step follows the first screen, so the test waits for it before the
        // application is torn down.
        QTRY_VERIFY(logMessages().contains(QStringLiteral("Main: initFilePermissions: permission granted")));
    }

    void updateChain_isHandedOnFromConfigurationToContent()
    {
        start(TABLET, 264);
        Model &model = Model::getInstance();
        // The model outlives the test, so the address is put back at the end.
        const QString savedServer = model.serverURL;
        // Nothing listens there: the content update starts and fails on its own.
        model.serverURL = QStringLiteral("http://127.0.0.1:9");
        ContentController &content = ContentController::getInstance();
        QVERIFY(!content.isUpdating());
        // What the end of an accepted configuration announces.
        emit ServiceController::getInstance().contentUpdateRequested();
        // Checked without running the event loop, so the update must already have begun when emit
        // returns.
        QVERIFY(content.isUpdating());
        // Waits for the failed request to end, so that the update is not still running in the next
        // test.
        QTRY_VERIFY(!content.isUpdating());
        model.serverURL = savedServer;
    }

    void storedColours_reachTheThemeBeforeTheScreens()
    {
        Model &model = Model::getInstance();
        model.colors = XmlElement::parse(QByteArray("<colors><COLOR_MAIN_TAB_BG>#123456</COLOR_MAIN_TAB_BG></colors>"));
        // Saving takes the colours along with the rest, so they have to be set before this call.
        // The helper does not clear them afterwards, which the next line does.
        storeConfiguration(true, Layout::WithPages, false);
        model.colors = XmlElement();
        start(TABLET, 264);
        // The stored text "#123456" must arrive as the number 0x123456, which shows that it was
        // converted as well as loaded.
        QCOMPARE(model.theme->COLOR_MAIN_TAB_BG, 0x123456u);
    }

    // "off" runs first: the database controller is one per process and stays open once opened.
    void storedDatabaseSwitch_opensLocalDatabase_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void storedDatabaseSwitch_opensLocalDatabase()
    {
        QFETCH(bool, enabled);
        Model &model = Model::getInstance();
        model.dbEnabled = enabled;
        storeConfiguration(true, Layout::WithPages, false);
        // The helper leaves this switch alone, so it is cleared by hand; otherwise the "on" row
        // would pass without anything having been read from the store.
        model.dbEnabled = false;
        start(TABLET, 264);
        QCOMPARE(model.dbEnabled, enabled);
        DatabaseController &db = DatabaseController::getInstance();
        // The connection object is there in both cases; only its state depends on the switch.
        QVERIFY(db.connection());
        if (enabled) {
            QTRY_COMPARE(db.connection()->state(), SqlConnection::State::Open);
            QVERIFY(QFileInfo::exists(db.databasePath()));
        } else {
            // Gives an opening that was wrongly begun a turn of the event loop to show itself
            // before the state is read.
            QCoreApplication::processEvents();
            QCOMPARE(db.connection()->state(), SqlConnection::State::Closed);
        }
    }

    void screenRefresh_keepsControllerPopupAndRebuildsScreens()
    {
        storeConfiguration(true, Layout::WithPages, false);
        start(TABLET, 264);
        Main *main = m_app->main();
        Model &model = Model::getInstance();
        // The shell and its inner navigator are watched separately, since the model also refers to
        // the navigator directly.
        QPointer<QWidget> oldShell = main->nav->activeScreen();
        QPointer<ScreenNavigator> oldInner = model.nav.data();
        // A controller's popup lives for the process, apart from the screens.
        ServicePopup popup;
        popup.showMsg(QStringLiteral("Updating"));
        model.requireScreenRefresh = true;
        // The start has already logged the first screen, so the log is emptied to make the later
        // check speak for the refresh alone.
        TestEnv::clearLog();
        main->screenRefresh();
        QVERIFY(!model.requireScreenRefresh);
        QVERIFY(popup.isShown());
        QCOMPARE(PopUpManager::popUps().last(), &popup);
        QCOMPARE(popup.headline(), QStringLiteral("Updating"));
        // The popup is checked before and after this call, because the old screens are destroyed
        // here and could take it with them.
        flushDeletes();
        QVERIFY(!oldShell);
        QVERIFY(!oldInner);
        QVERIFY(qobject_cast<MainScreen *>(main->nav->activeScreen()));
        QVERIFY(model.nav);
        QVERIFY(popup.isShown());
        QVERIFY(logMessages().contains(QStringLiteral("Main: showFirstScreen")));
        // The popup still sits above the new screens.
        QWidget *layer = PopUpManager::layer();
        QVERIFY(layer && layer->isVisible());
        const QPoint centre = m_app->window()->rect().center();
        // childAt returns the topmost visible widget at the point. If the new screens had been
        // stacked above the popup layer, a screen's widget would be hit instead.
        QWidget *hit = m_app->window()->childAt(centre);
        QVERIFY(hit);
        QVERIFY(PopUpManager::isInPopUp(hit));
    }

    void screenRefresh_followsTheModelState()
    {
        start(TABLET, 264);
        Main *main = m_app->main();
        QCOMPARE(main->nav->activeScreenID(), QStringLiteral("login"));
        // What a first accepted configuration leaves behind: templates and a layout.
        Model &model = Model::getInstance();
        // These values go straight into the model and are not saved, so the refresh must decide
        // from the model and not read the store again.
        model.sheets->setItems({XmlElement::parse(QByteArray("<sheet><id>1</id></sheet>"))});
        model.layout = XmlElement::parse(QByteArray("<layout><page><type>home</type></page></layout>"));
        main->screenRefresh();
        QCOMPARE(main->nav->activeScreenID(), QStringLiteral("main"));
        // A data wipe leads back to the login.
        model.sheets->setItems({});
        model.layout = XmlElement();
        main->screenRefresh();
        QCOMPARE(main->nav->activeScreenID(), QStringLiteral("login"));
        QVERIFY(qobject_cast<Login *>(main->nav->activeScreen()));
    }

    void fileAccessRefused_showsPopupAndAsksAgainOnOk()
    {
        // Has to come before the start, because init grants access and the question is asked
        // during start-up.
        Runtime::getInstance().setFileAccessGrantedForTests(false);
        start(TABLET, 264);
        Main *main = m_app->main();
        const QString denied = QStringLiteral("Main: initFilePermissions: permission denied, showing popup!");
        // The question may come some turns of the event loop after the first screen, so the popup
        // is waited for.
        QTRY_VERIFY(main->permissionPopup());
        QPointer<ServicePopup> first = main->permissionPopup();
        QVERIFY(first->isShown());
        QCOMPARE(first->headline(), QStringLiteral("Error"));
        QCOMPARE(first->subline(),
                 QStringLiteral("Boothwise requires permission to the Camera and Filesystem to work."));
        QVERIFY(first->hasOkButton());
        QCOMPARE(logMessages().count(denied), 1);
        // The first screen stays under the modal popup; no folders, no repair.
        QCOMPARE(main->nav->activeScreenID(), QStringLiteral("login"));
        QVERIFY(Model::getInstance().imageDirectory.isEmpty());
        // It stays until OK: no automatic hiding.
        QTest::qWait(200);
        QVERIFY(first->isShown());

        // OK asks again; still refused: a new popup.
        first->pressOk();
        // Both parts are needed: there may be no popup for a moment after OK, and the old one must
        // not be taken for the new.
        QTRY_VERIFY(main->permissionPopup() && main->permissionPopup() != first.data());
        QCOMPARE(logMessages().count(denied), 2);
        flushDeletes();
        QVERIFY(!first);
        // Repeated refusals replace the popup, so OK never has to be pressed through a stack of
        // them.
        QCOMPARE(PopUpManager::popUpCount(), 1);

        // Granted at the next OK: folders, and no popup is left.
        Runtime::getInstance().setFileAccessGrantedForTests(true);
        main->permissionPopup()->pressOk();
        QTRY_VERIFY(!Model::getInstance().imageDirectory.isEmpty());
        QVERIFY(logMessages().contains(QStringLiteral("Main: initFilePermissions: permission granted")));
        QCOMPARE(PopUpManager::popUpCount(), 0);
    }

    void exceptionInEventHandler_isLoggedAndAppGoesOn()
    {
        start(TABLET, 264);
        Main *main = m_app->main();
        // As a child of the screen it is deleted along with it, so the counter has to be read
        // before the refresh further down.
        auto *thrower = new Thrower(main->nav->activeScreen());
        // postEvent takes ownership of the events and keeps their order at equal priority, so the
        // throwing event is handled before the counting one.
        QCoreApplication::postEvent(thrower, new QEvent(QEvent::User));
        QCoreApplication::postEvent(thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
        QCoreApplication::processEvents();
        QTRY_COMPARE(thrower->delivered, 1);
        const QStringList messages = logMessages();
        const qsizetype at = messages.indexOf(QStringLiteral("uncaughtErrorHandler: screen handler failed"));
        // Guards the look at the following entry: with at equal to -1, the check below would read
        // the first line of the log as the stack.
        QVERIFY(at >= 0);
        // The stack follows the message.
        QVERIFY(at + 1 < messages.size());
        QVERIFY(messages.at(at + 1).startsWith(QLatin1String("uncaughtErrorHandler: ")));
        // The application goes on: screens still change.
        main->screenRefresh();
        QCOMPARE(main->nav->activeScreenID(), QStringLiteral("login"));
    }

    void lifecycle_savesStatus_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::addColumn<bool>("logsExit");
        QTest::newRow("exiting") << "exiting" << true;
        QTest::newRow("suspend") << "suspend" << false;
        QTest::newRow("deactivate") << "deactivate" << false;
    }
    void lifecycle_savesStatus()
    {
        QFETCH(QString, notification);
        QFETCH(bool, logsExit);
        start(TABLET, 264);
        Model &model = Model::getInstance();
        StorageController &storage = StorageController::getInstance();
        // The offset makes the new value differ from the stored one: a stored 0 becomes 17, so
        // reading 17 back proves that it was written.
        const int counter = storage.store().value(QStringLiteral("leadCounter")).toInt() + 17;
        model.leadCounter = counter;
        // Leaves only what the notification itself logs, which the exact count at the end depends
        // on.
        TestEnv::clearLog();
        Runtime &runtime = Runtime::getInstance();
        if (notification == QLatin1String("exiting"))
            emit runtime.exiting();
        else if (notification == QLatin1String("suspend"))
            emit runtime.suspend();
        else
            emit runtime.deactivate();
        // Written to the store file: a reopened store reads it back.
        storage.reopenStore(m_storeDir->path());
        // The store was opened again from its directory just before, so the value comes from the
        // file and not from memory.
        QCOMPARE(storage.store().value(QStringLiteral("leadCounter")).toInt(), counter);
        QCOMPARE(logMessages().contains(QStringLiteral("Main: onExit")), logsExit);
        // Once, not once per earlier start.
        QCOMPARE(logMessages().count(QStringLiteral("Main: onExit")), logsExit ? 1 : 0);
    }

    void testModeWarning_opensTestModePopup()
    {
        start(TABLET, 264);
        StorageController &storage = StorageController::getInstance();
        emit storage.testModeWarningRequested();
        // Exactly one popup also shows that the signal was answered once, with no second answer
        // from the Main of an earlier test.
        QCOMPARE(PopUpManager::popUpCount(), 1);
        auto *popup = qobject_cast<TestModePopup *>(PopUpManager::popUps().first());
        QVERIFY(popup);
        QVERIFY(PopUpManager::isModalPopUp(popup));
        // Pressing OK may delete the popup, so from then on only this guard is used and not the
        // plain pointer.
        QPointer<TestModePopup> guard = popup;
        popup->pressOk();
        flushDeletes();
        QVERIFY(!guard);
        QCOMPARE(PopUpManager::popUpCount(), 0);
    }

private:
    // Writes a configuration to the store, then forgets it in the model, so only the start-up brings it back.
    void storeConfiguration(bool sheets, Layout layout, bool multimedia)
    {
        Model &model = Model::getInstance();
        // One sheet with an id is enough here: the tests only distinguish between some sheets and
        // none.
        model.sheets->setItems(sheets ? QList<XmlElement>{XmlElement::parse(QByteArray("<sheet><id>1</id></sheet>"))}
                                      : QList<XmlElement>{});
        switch (layout) {
        case Layout::Missing:
            model.layout = XmlElement();
            break;
        case Layout::Empty:
            model.layout = XmlElement::parse(QByteArray("<layout/>"));
            break;
        case Layout::WithPages:
            model.layout = XmlElement::parse(QByteArray("<layout><page><type>home</type></page></layout>"));
            break;
        }
        model.multimediaMode = multimedia;
        QVERIFY(StorageController::getInstance().saveConfig());
        // Only the three values given as parameters are forgotten here. A test that stores
        // anything else has to clear it in the model itself.
        model.sheets->setItems({});
        model.layout = XmlElement();
        model.multimediaMode = false;
    }

    void start(QSize stage, double dpi)
    {
        // Both values must be in place before the engine starts, because the device check reads
        // them once during start-up and the shell is chosen from the result.
        Runtime::getInstance().setStageSize(stage);
        Runtime::getInstance().setScreenDpi(dpi);
        startPrepared();
    }

    void startPrepared()
    {
        // The new application is built before the assignment destroys an old one, so a test that
        // starts twice resets m_app first to keep them from overlapping.
        m_app = std::make_unique<Quintaro_Boothwise_v2>();
        m_app->startEngine();
        QVERIFY(m_app->main()->isStarted());
        // Durations stay as built: tests read state, not pixels in motion.
    }

    // Height taken from the stage by the tabs and their line, whichever shell is given. Any other
    // widget, such as the login, counts as 0.
    static int tabArea(QWidget *shell)
    {
        if (auto *s = qobject_cast<MainScreen *>(shell))
            return s->tabsHeight() + s->tabsLineHeight();
        if (auto *s = qobject_cast<MainScreenPhone *>(shell))
            return s->tabsHeight() + s->tabsLineHeight();
        return 0;
    }

    // Declared before m_app so that it is destroyed after it: the application goes while the
    // store's directory still exists.
    std::unique_ptr<QTemporaryDir> m_storeDir;
    // Empty between tests, because cleanup resets it.
    std::unique_ptr<Quintaro_Boothwise_v2> m_app;
};

int main(int argc, char **argv)
{
    // A hand-written main is needed because the tests must run on this application class. It is
    // created first and destroyed last, since widgets need a living application object.
    BoothwiseApplication app(argc, argv);
    TestStartup t;
    // qExec returns the number of failed tests, so the exit code is 0 only when none failed.
    return QTest::qExec(&t, argc, argv);
}
#include "tst_startup.moc"
