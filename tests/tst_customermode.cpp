// Customer mode end to end against the stand-in server, through the application's own start-up and wiring:
// log in, switch customer mode on from the settings, start a visitor's lead from the cover, leave it
// untouched for the inactivity time and the countdown (on manual kit time), and see the lead gone and the
// cover back; then a visitor's lead that is uploaded; then the exit prompt.
#include "Main.h"
#include "Model.h"
#include "Quintaro_Boothwise_v2.h"
#include "components/fields/editor/FormField.h"
#include "components/fields/editor/RadioGroupField.h"
#include "components/pages/FormEndPageCustomer.h"
#include "components/pages/FormPage.h"
#include "components/popups/CustomerModeDeleteLeadPopup.h"
#include "components/popups/ExitCustomerModePopup.h"
#include "components/popups/InactivityPopup.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "controller/TimerController.h"
#include "kit/AssetStore.h"
#include "kit/Button.h"
#include "kit/ImageLoader.h"
#include "kit/KitClock.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "kit/TabBar.h"
#include "kit/TextInput.h"
#include "kit/ToggleButton.h"
#include "kit/ToggleGroup.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"
#include "screens/Editor.h"
#include "screens/EditorBase.h"
#include "screens/HomeCustomer.h"
#include "screens/Login.h"
#include "screens/MainShell.h"
#include "screens/Preferences.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "vo/LeadReference.h"

#include <QAccessible>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestCustomerMode : public QObject
{
    Q_OBJECT
    DemoServer server;
    MemoryProtectedStorage secrets;
    std::unique_ptr<Quintaro_Boothwise_v2> entry;

    static Model &m() { return Model::getInstance(); }
    static TimerController &timer() { return TimerController::getInstance(); }

    // The shell registers the screens of this suite: the settings outside customer mode, the cover as
    // "home" in it, and the editor.
    static void ensureScreens()
    {
        ScreenNavigator *nav = m().nav;
        QVERIFY(nav);
        QCOMPARE(nav->has(QStringLiteral("prefs")), !m().customerMode);
        QVERIFY(nav->has(QStringLiteral("home")));
        QVERIFY(nav->has(QStringLiteral("editor")));
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static HomeCustomer *showCover()
    {
        ensureScreens();
        if (m().nav->activeScreenID() != QStringLiteral("home"))
            m().nav->show(QStringLiteral("home"));
        settle();
        return qobject_cast<HomeCustomer *>(m().nav->activeScreen());
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        StorageController::getInstance().setProtectedStorage(&secrets);
        DeploymentSettings &d = DeploymentSettings::getInstance();
        d.setBootstrapServer(server.baseUrl());
        d.setServerLookupPassword(server.lookupPassword());
        Runtime::getInstance().setStageSize(QSize(1024, 768));
        Runtime::getInstance().setScreenDpi(132);
        ServiceController::getInstance().uploadStepPause = 0;
    }
    void cleanupTestCase()
    {
        KitClock::getInstance().setManualTime(false);
        entry.reset();
    }

    void customerMode_inactivityDiscardsTheLead_thenAVisitorUploads()
    {
        entry = std::make_unique<Quintaro_Boothwise_v2>();
        entry->startEngine();
        Main *main = entry->main();
        QVERIFY(main);
        auto *login = qobject_cast<Login *>(main->nav->activeScreen());
        QVERIFY(login);
        login->customerInput()->setText(DemoServer::sampleCustomer());
        login->userInput()->setText(DemoServer::sampleUser());
        login->passwordInput()->setText(DemoServer::samplePassword());
        login->send();
        QTRY_COMPARE_WITH_TIMEOUT(main->nav->activeScreenID(), QStringLiteral("main"), 120000);
        QTRY_VERIFY_WITH_TIMEOUT(m().dbReady && !m().lastUpdate.isEmpty(), 120000);
        QVERIFY(m().customerModeEnabled);
        QCOMPARE(m().customerModeTimer1, 60.0);
        QCOMPARE(m().customerModeTimer2, 15.0);
        settle();

        // Customer mode on from the tablet settings; every screen is rebuilt after the handler.
        ensureScreens();
        m().nav->show(QStringLiteral("prefs"));
        settle();
        auto *prefs = qobject_cast<Preferences *>(m().nav->activeScreen());
        QVERIFY(prefs);
        QVERIFY(prefs->customerModeButton());
        QPointer<ScreenNavigator> oldNav = m().nav.data();
        prefs->customerModeButton()->click();
        QVERIFY(m().customerMode);
        settle();
        QVERIFY(m().nav && m().nav != oldNav);
        QVERIFY(!timer().isRunning()); // switching on starts no timer

        // A visitor taps the cover: one lead, the editor, the timer running through the app's wiring.
        KitClock::getInstance().setManualTime(true);
        HomeCustomer *cover = showCover();
        QVERIFY(cover);
        cover->tapArea()->click();
        cover->tapArea()->click(); // a second quick tap makes no second lead
        if (m().leads->size() != 1)
            qWarning().noquote() << TestEnv::logText().right(3000);
        QCOMPARE(m().leads->size(), 1);
        QVERIFY(m().hasOpenLead());
        QCOMPARE(m().nav->activeScreenID(), QStringLiteral("editor"));
        QVERIFY(timer().isRunning());
        const QString leadFile = StorageController::leadFilePath(m().leads->at(0).fileURL);
        QVERIFY(QFile::exists(leadFile));

        // The visitor chooses the home tab: the shell asks whether to delete or keep the lead. Left open,
        // that prompt closes when the inactivity time runs out, and the warning is the only popup left.
        auto *shell = qobject_cast<MainShell *>(main->nav->activeScreen());
        QVERIFY(shell);
        const int homeTab = shell->tabIndexOf(MainShell::HOME);
        QVERIFY(homeTab >= 0);
        ToggleButton *tab = shell->tabBar()->tabAt(homeTab);
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
        settle();
        QPointer<CustomerModeDeleteLeadPopup> keepOrDelete;
        for (QWidget *w : PopUpManager::popUps())
            if (auto *p = qobject_cast<CustomerModeDeleteLeadPopup *>(w))
                keepOrDelete = p;
        QVERIFY(keepOrDelete);
        QVERIFY(keepOrDelete->isListening());

        // No touch for the inactivity time: the warning with the full count.
        KitClock::getInstance().advance(60000);
        settle();
        QVERIFY(!keepOrDelete || keepOrDelete->isClosed());
        QVERIFY(InactivityPopup::current());
        QStringList shown;
        for (QWidget *w : PopUpManager::popUps())
            if (w->isVisible())
                shown << QString::fromLatin1(w->metaObject()->className());
        // Above the update's closing message, if still shown, only the warning.
        QVERIFY(!shown.contains(QStringLiteral("CustomerModeDeleteLeadPopup")));
        QCOMPARE(shown.last(), QStringLiteral("InactivityPopup"));
        QCOMPARE(InactivityPopup::current()->countText(), QStringLiteral("15"));
        QVERIFY(PopUpManager::isModalPopUp(InactivityPopup::current()));
        KitClock::getInstance().advance(14000);
        QCOMPARE(InactivityPopup::current()->countText(), QStringLiteral("1"));
        QVERIFY(m().hasOpenLead());
        // The last tick: lead, file and warning gone, the timer stopped, the cover back.
        KitClock::getInstance().advance(1000);
        settle();
        QVERIFY(m().leads->isEmpty());
        QVERIFY(!m().hasOpenLead());
        QVERIFY(!QFile::exists(leadFile));
        QVERIFY(!InactivityPopup::current());
        QVERIFY(!timer().isRunning());
        QCOMPARE(m().nav->activeScreenID(), QStringLiteral("home"));
        QVERIFY(qobject_cast<HomeCustomer *>(m().nav->activeScreen()));

        // Second visitor: a lead from the cover on the survey, its one mandatory question answered in the
        // editor, the lead uploaded from the end page's button; the verified lead is deleted, which stops the
        // timer.
        for (int i = 0; i < m().sheets->size(); ++i)
            if (Xml::childText(m().sheets->at(i).node(), "sheetName").startsWith(QStringLiteral("Pilot")))
                m().sheetSelected = i;
        cover = showCover();
        QVERIFY(cover);
        cover->tapArea()->click();
        QVERIFY(m().hasOpenLead());
        QVERIFY(timer().isRunning());
        KitClock::getInstance().advance(30000);
        QVERIFY(!InactivityPopup::current());
        // An upload asked for rests the timer; this one has nothing to do (the lead is incomplete), and the
        // timer runs again for the lead that is still open.
        ServiceController::getInstance().uploadSelectedLead();
        QVERIFY(!timer().isRunning());
        QTRY_VERIFY(timer().isRunning());
        QVERIFY(m().hasOpenLead());
        for (QWidget *w : PopUpManager::popUps()) // the survey's test-mode warning
            PopUpManager::removePopUp(w, true);
        QCOMPARE(m().leads->at(m().leadSelected()).status, Model::LEAD_STATUS_INCOMPLETE);

        // The visitor answers the one mandatory question with a tap on its first option, in the editor.
        auto *editor = qobject_cast<EditorBase *>(m().nav->activeScreen());
        QVERIFY(editor);
        // The editor builds its pages once its fade (on real time) has run.
        QTRY_VERIFY_WITH_TIMEOUT(editor->initialized && editor->pagesBuilt(), 30000);
        RadioGroupField *favourite = nullptr;
        for (int i = 0; i < editor->pages.size() - 1 && !favourite; ++i) {
            editor->container()->scrollToPage(i, 0);
            settle();
            if (auto *page = qobject_cast<FormPage *>(editor->pages[i].data()))
                for (const auto &f : page->fields)
                    if (f && f->fieldId() == QLatin1String("favourite"))
                        favourite = qobject_cast<RadioGroupField *>(f.data());
        }
        QVERIFY(favourite && favourite->tg && favourite->tg->count() > 0);
        ToggleButton *option = favourite->tg->itemAt(0);
        QTest::mouseClick(option, Qt::LeftButton, {}, option->rect().center());
        settle();
        QCOMPARE(favourite->tg->selectedIndex(), 0);

        // The end page validates the lead on its way in: complete, its upload button armed.
        const int end = int(editor->pages.size()) - 1;
        auto *endPage = qobject_cast<FormEndPageCustomer *>(editor->pages[end].data());
        QVERIFY(endPage);
        QSignalSpy validated(endPage, &FormEndPage::validated);
        editor->container()->scrollToPage(end, 0);
        QTRY_VERIFY_WITH_TIMEOUT(validated.size() > 0, 30000);
        QVERIFY(endPage->results.isEmpty());
        QVERIFY(endPage->isUploadArmed());
        QVERIFY(endPage->uploadButton);
        const pugi::xml_node answer =
            Xml::findDescendant(m().currentLead.node(), "field", "id", QStringLiteral("favourite"));
        QCOMPARE(Xml::childText(answer, "selectedOptionID"), QStringLiteral("1"));

        const qint64 since = server.lastSeq();
        // The server holds the lead's answer back: however long that takes, no countdown deletes the lead.
        QVERIFY(server.setFault(QStringLiteral("get_lead.php"), QStringLiteral("hang")));
        QTest::mouseClick(endPage->uploadButton, Qt::LeftButton, {}, endPage->uploadButton->rect().center());
        QVERIFY(!timer().isRunning());
        // The lead reached its file, complete, before it travelled.
        QCOMPARE(m().leads->at(m().leadSelected()).status, Model::LEAD_STATUS_LOCAL);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests(since).size() > 0, 10000);
        KitClock::getInstance().advance(600000);
        settle();
        QVERIFY(!InactivityPopup::current());
        QCOMPARE(m().leads->size(), 1);
        QVERIFY(server.clearFault(QStringLiteral("get_lead.php")));
        QTRY_VERIFY_WITH_TIMEOUT(m().leads->isEmpty(), 30000);
        bool posted = false;
        for (const DemoServer::Request &r : server.requests(since))
            posted = posted || r.path.endsWith(ServiceController::LEAD_PATH);
        QVERIFY(posted);
        QVERIFY(!timer().isRunning());
        QVERIFY(TestEnv::logText().contains(QStringLiteral("StorageController: DELETE LEAD name:")));
        // The upload leads back to the cover, for the next visitor.
        QTRY_COMPARE(m().nav->activeScreenID(), QStringLiteral("home"));
        QVERIFY(qobject_cast<HomeCustomer *>(m().nav->activeScreen()));

        // The exit prompt with the configured password leaves customer mode.
        cover = showCover();
        QVERIFY(cover);
        cover->exitButton()->click();
        ExitCustomerModePopup *prompt = nullptr;
        for (QWidget *w : PopUpManager::popUps())
            if (auto *p = qobject_cast<ExitCustomerModePopup *>(w))
                prompt = p;
        QVERIFY(prompt);
        QCOMPARE(m().leads->size(), 0); // a tap on the exit button starts no lead
        prompt->ensureInitialized();
        prompt->passwordInput()->editor()->setFocus();
        QTest::keyClicks(prompt->passwordInput()->editor(), QStringLiteral("kiosk-pass"));
        QVERIFY(prompt->doitButton()->isEnabled());
        prompt->doitButton()->click();
        settle();
        QVERIFY(!m().customerMode);
        QVERIFY(!timer().isRunning());
    }

    // The cover on its own, on the application's theme: a tap without a cover picture still starts one
    // lead, the disaster state starts none, and the exit button opens the prompt without a lead.
    void cover_data()
    {
        QTest::addColumn<bool>("disaster");
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("leads");
        QTest::addColumn<int>("recoveryMessages");
        QTest::addRow("quick taps: one lead") << false << 3 << 1 << 0;
        QTest::addRow("disaster: every tap shows the message, no lead") << true << 2 << 0 << 2;
        // Last: it takes the sample's cover out of the asset store.
        QTest::addRow("no cover picture, one tap: one lead") << false << 1 << 1 << 0;
    }
    void cover()
    {
        QFETCH(bool, disaster);
        QFETCH(int, taps);
        QFETCH(int, leads);
        QFETCH(int, recoveryMessages);
        KitClock::getInstance().setManualTime(true);
        StorageController::getInstance().closeSelectedLead();
        m().leads->setItems({});
        m().customerMode = true;
        m().disasterStruck = disaster;
        if (QByteArray(QTest::currentDataTag()).startsWith("no cover"))
            m().assets->removeTexture(QStringLiteral("customer_cover"));
        else
            QVERIFY(m().assets->hasTexture(QStringLiteral("customer_cover")));
        QWidget stage;
        stage.resize(800, 600);
        ScreenNavigator nav(&stage);
        nav.setGeometry(stage.rect());
        nav.setTransition(ScreenNavigator::Transition::None);
        nav.addScreen<HomeCustomer>(QStringLiteral("home"));
        nav.addScreen(QStringLiteral("editor"), [] { return new QWidget(); });
        stage.show();
        auto *home = qobject_cast<HomeCustomer *>(nav.show(QStringLiteral("home")));
        QVERIFY(home);
        settle();
        // The sample content brought its cover; the first row goes without it.
        QCOMPARE(home->cover()->isLoaded(), m().assets->hasTexture(QStringLiteral("customer_cover")));
        TestEnv::clearLog();
        for (int i = 0; i < taps; ++i)
            QTest::mouseClick(home->tapArea(), Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(m().leads->size(), leads);
        QCOMPARE(TestEnv::logText().count(QStringLiteral("StorageController: showDisasterPopup")),
                 recoveryMessages);
        QCOMPARE(nav.activeScreenID(), leads ? QStringLiteral("editor") : QStringLiteral("home"));
        QCOMPARE(timer().isRunning(), leads > 0);
        StorageController::getInstance().deleteSelectedLead();
        m().disasterStruck = false;
        m().customerMode = false;
        timer().stop();
    }

    void coverExitButton_opensThePromptAndStartsNoLead()
    {
        m().customerMode = true;
        m().leads->setItems({});
        QWidget stage;
        stage.resize(800, 600);
        auto *home = new HomeCustomer(&stage);
        home->setGeometry(stage.rect());
        stage.show();
        home->ensureInitialized();
        settle();
        QVERIFY(home->exitButton()->isVisible());
        // Both are buttons to assistive tools, with names, although one is invisible and one faint.
        for (QWidget *b :
             {static_cast<QWidget *>(home->tapArea()), static_cast<QWidget *>(home->exitButton())}) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::Button);
            QVERIFY(!a->text(QAccessible::Name).isEmpty());
        }
        QVERIFY(home->exitButton()->geometry().topLeft() == QPoint(0, 0));
        QTest::mouseClick(home->exitButton(), Qt::LeftButton, {}, QPoint(5, 5));
        ExitCustomerModePopup *prompt = nullptr;
        for (QWidget *w : PopUpManager::popUps())
            if (auto *p = qobject_cast<ExitCustomerModePopup *>(w))
                prompt = p;
        QVERIFY(prompt);
        QVERIFY(m().leads->isEmpty());
        prompt->ensureInitialized();
        prompt->cancelButton()->click();
        settle();
        QVERIFY(m().customerMode);
        QVERIFY(m().leads->isEmpty());
        m().customerMode = false;
    }
};

QTEST_MAIN(TestCustomerMode)
#include "tst_customermode.moc"
