// The settings screens on both device classes: pickers, counts and texts, the refresh on configuration and
// update notifications, the update, log upload and backup against the stand-in server, the tablet-only
// buttons, and log-out-and-delete leaving nothing of the account behind.
#include "Model.h"
#include "Theme.h"
#include "components/popups/BackupPassPopup.h"
#include "components/popups/DeletePassPopup.h"
#include "components/popups/ServicePopup.h"
#include "controller/ContentController.h"
#include "controller/DatabaseController.h"
#include "controller/LogUploader.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/AssetStore.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/Label.h"
#include "kit/PickerList.h"
#include "kit/PopUpManager.h"
#include "kit/TextInput.h"
#include "kit/TextureAtlas.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"
#include "screens/Preferences.h"
#include "screens/PreferencesPhone.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"
#include "vo/LeadReference.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// The backup code that the tests configure. It ends in a lower-case letter so that a row can type
// the same code with a capital X and show that case matters.
const QString CODE = QStringLiteral("Code-31x");

// Makes n numbered elements for the model's lists. The first arg() call fills tag and attribute in
// one pass and leaves the third marker, which the second call replaces wherever it stands. Entry 1
// of the languages thus gets the name "language 1" and the language code "l1". The tests derive
// their expected labels and codes from this pattern. With n = 0 the list is empty.
QList<XmlElement> elements(const char *tag, const char *attribute, int n)
{
    QList<XmlElement> out;
    for (int i = 0; i < n; ++i)
        out << XmlElement::parse(
            QStringLiteral("<%1 %2=\"%1 %3\" lang=\"l%3\"><sheetName>%1 %3</sheetName></%1>")
                .arg(QString::fromLatin1(tag), QString::fromLatin1(attribute))
                .arg(i));
    return out;
}

// Types into the inner line edit with real key events, so the popup reacts to every keystroke as
// it would for a user. Setting the text directly would pass by that path.
void typeInto(TextInput *input, const QString &text)
{
    QLineEdit *editor = input->editor();
    editor->setFocus();
    QTest::keyClicks(editor, text);
}

// Searches the open popups from the back of the list, so of two popups of the same type the later
// entry is found. The result is nullptr if none of that type is open, and callers check for that.
template<class T> T *topPopUp()
{
    const QList<QWidget *> all = PopUpManager::popUps();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (auto *p = qobject_cast<T *>(*it))
            return p;
    return nullptr;
}

// Finishes everything a handler left for later. The first pass runs queued calls, which may
// themselves schedule deletions; then the deferred deletions are carried out, and the last pass
// delivers what those have posted. Tests use it as the border between what happens inside a click
// and what waits until the handler has returned.
void flush()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
    DemoServer server;
    std::unique_ptr<Theme> theme;
    std::unique_ptr<QWidget> stage;
    // The log test clicks the screen's button and then watches this object's popup, without
    // calling the uploader itself. It is created once and stays for the whole run.
    std::unique_ptr<LogUploader> uploader;
    // A QPointer, because a test may delete the screen itself and the stage, as its parent, could
    // do so too. It then becomes null, and the delete in build() and cleanup() has no effect.
    QPointer<PreferencesBase> screen;

    static Model &m() { return Model::getInstance(); }
    static StorageController &storage() { return StorageController::getInstance(); }

    // Replaces the current screen with a new one, so a pointer from an earlier call is no longer
    // valid afterwards. The screen gets the size of the stage and is initialised at once, since
    // the tests reach for its controls right away. Model and deployment settings have to be
    // prepared before the call, because the screen takes its first texts and selections from them.
    PreferencesBase *build(bool tablet)
    {
        delete screen;
        screen = tablet ? static_cast<PreferencesBase *>(new Preferences(stage.get()))
                        : static_cast<PreferencesBase *>(new PreferencesPhone(stage.get()));
        screen->setGeometry(stage->rect());
        screen->show();
        screen->ensureInitialized();
        QCoreApplication::processEvents();
        return screen;
    }
    // Fills the three lists in the model and leaves the selections to the caller. It sends no
    // notification either, so a screen already built learns of the new lists when the test emits
    // an event.
    void configure(int languages, int sheets, int users)
    {
        m().languages->setItems(elements("language", "name", languages));
        m().sheets->setItems(elements("sheet", "sheetName", sheets));
        m().users->setItems(elements("user", "username", users));
    }
    // Counts the requests whose path ends in the given text. The since value is a lastSeq() taken
    // just before the action under test, which keeps earlier traffic out of the count.
    qint64 requestsTo(const QString &pathEnd, qint64 since)
    {
        qint64 n = 0;
        for (const DemoServer::Request &r : server.requests(since))
            if (r.path.endsWith(pathEnd))
                ++n;
        return n;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m().init();
        m().initFolders();
        m().appVersion = QStringLiteral("2.1.7");
        Runtime::getInstance().setStageSize(QSize(2048, 1536));
        Runtime::getInstance().setScreenDpi(264);
        theme = std::make_unique<Theme>(true);
        m().theme = theme.get();
        stage = std::make_unique<QWidget>();
        stage->resize(1024, 768);
        stage->show();
        PopUpManager::setRoot(stage.get());
        uploader = std::make_unique<LogUploader>();
        // The server has to be running before the settings below can take its address. A failure
        // here ends the run with the server's own message.
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        DeploymentSettings &d = DeploymentSettings::getInstance();
        d.setBootstrapServer(server.baseUrl());
        d.setServerLookupPassword(server.lookupPassword());
        // The update chain as the application wires it.
        connect(&ServiceController::getInstance(), &ServiceController::contentUpdateRequested, this,
                [] { ContentController::getInstance().getContent(); });
        // Second link of the chain: the configuration leads to the content and the content to the
        // database. Without these two connections a click on the update button would end after its
        // first step, and the update test would wait in vain for dbReady.
        connect(&ContentController::getInstance(), &ContentController::databaseUpdateRequested, this,
                [] { DatabaseController::getInstance().getDBConfig(); });
    }
    // The screen is a child of the stage and goes first, then the stage. The model's theme pointer
    // is cleared after both, so widgets that are being destroyed can still reach the theme.
    void cleanupTestCase()
    {
        delete screen;
        stage.reset();
        m().theme = nullptr;
    }
    // Runs before every row; if a reset fails here, the row is not run. The three deployment
    // settings belong to a singleton and would otherwise carry a code or an account name from one
    // row into the next.
    void init()
    {
        QVERIFY(AppState::reset());
        QVERIFY(server.reset());
        m().customer = QStringLiteral("acme");
        m().user = QStringLiteral("anna");
        DeploymentSettings::getInstance().setSupportBackupCode(QString());
        DeploymentSettings::getInstance().setDiagnosticsAccount(QString());
        DeploymentSettings::getInstance().setMasterDeletePassword(QString());
    }
    // The screen goes before the popups, and the flush then completes the deletions, so no widget
    // of this row is left when the next one resets the model.
    void cleanup()
    {
        delete screen;
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        flush();
    }

    void pickers_enabledOnlyWithMoreThanOneEntry_data()
    {
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<int>("entries");
        // Six rows, 0, 1 and 2 entries on both devices. One and two are the two sides of the rule
        // that a picker needs a choice to offer.
        for (bool tablet : {true, false}) {
            const char *device = tablet ? "tablet" : "phone";
            QTest::addRow("%s: empty lists leave the pickers disabled", device) << tablet << 0;
            QTest::addRow("%s: one entry shown in a disabled picker", device) << tablet << 1;
            QTest::addRow("%s: two entries enable the picker", device) << tablet << 2;
        }
    }
    void pickers_enabledOnlyWithMoreThanOneEntry()
    {
        QFETCH(bool, tablet);
        QFETCH(int, entries);
        configure(entries, entries, entries);
        // The last entry is selected, or -1 for an empty list. With two entries that is index 1
        // and the buttons read "language 1", "sheet 1" and "user 1"; with none they show the text
        // for choosing. A single entry is shown by name although its picker is disabled.
        const int selected = entries > 0 ? entries - 1 : -1;
        m().setLangSelected(selected);
        m().sheetSelected = selected;
        m().userSelected = selected;
        PreferencesBase *s = build(tablet);
        const QList<PickerList *> pickers{s->langPicker(), s->sheetPicker(), s->userPicker()};
        // The order has to match the pickers above, because both lists are read with the same
        // index.
        const QStringList labels{"language", "sheet", "user"};
        for (int i = 0; i < pickers.size(); ++i) {
            PickerList *p = pickers.at(i);
            QCOMPARE(p->isEnabled(), entries > 1);
            QCOMPARE(p->itemCount(), entries);
            QCOMPARE(p->selectedIndex(), selected);
            QCOMPARE(p->button()->label(),
                     entries ? labels.at(i) + QStringLiteral(" ") + QString::number(selected)
                             : m().text(QStringLiteral("choose")));
            QVERIFY(!p->accessibleName().isEmpty());
        }
        QCOMPARE(s->languagesLine()->text(),
                 m().text(QStringLiteral("languages")) + QStringLiteral(": ") + QString::number(entries));
        QCOMPARE(s->templatesLine()->text(),
                 m().text(QStringLiteral("templates")) + QStringLiteral(": ") + QString::number(entries));
        QCOMPARE(s->usersLine()->text(),
                 m().text(QStringLiteral("user")) + QStringLiteral(": ") + QString::number(entries));
        // Building read the model and wrote nothing into it.
        QCOMPARE(m().sheetSelected, selected);
        QCOMPARE(m().userSelected, selected);
    }

    void choosingTemplateOrUser_writesAtOnceAndSavesNothing()
    {
        configure(2, 3, 3);
        m().sheetSelected = 0;
        m().userSelected = 0;
        PreferencesBase *s = build(true);
        QSignalSpy refresh(&m(), &Model::screenRefreshRequested);
        QVERIFY(storage().saveStatus());
        // Read after the status was saved, so it is the value on record before any choice. The
        // comparison at the end shows that the store still holds it while the model has moved on
        // to 2.
        const QVariant storedSheet = storage().store().value(QStringLiteral("sheetSelected"));
        s->sheetPicker()->setSelectedIndex(2);
        s->userPicker()->setSelectedIndex(1);
        QCOMPARE(m().sheetSelected, 2);
        QCOMPARE(m().userSelected, 1);
        flush();
        QCOMPARE(refresh.size(), 0);
        QCOMPARE(storage().store().value(QStringLiteral("sheetSelected")), storedSheet);
        // The pointer would be null if the choice had caused the screen to be deleted.
        QVERIFY(screen);
    }

    // The pickers lose their lists when the screen goes; the model's selections stay.
    void screenDisposedOrDeleted_keepsTheSelections_data()
    {
        QTest::addColumn<bool>("dispose");
        QTest::addRow("deleted") << false;
        QTest::addRow("disposed, then deleted") << true;
    }
    // If emptying a picker still reached the screen's handlers, the selections would be
    // overwritten and the language change would ask for a refresh. The values 1, 2 and 1 all
    // differ from the first entry, so a fall back to 0 or -1 would show.
    void screenDisposedOrDeleted_keepsTheSelections()
    {
        QFETCH(bool, dispose);
        configure(3, 3, 3);
        m().sheetSelected = 1;
        m().userSelected = 2;
        m().setLangSelected(1);
        QSignalSpy refresh(&m(), &Model::screenRefreshRequested);
        PreferencesBase *s = build(true);
        if (dispose)
            s->dispose();
        // This also clears the screen member, so cleanup() does not delete it a second time.
        delete s;
        flush();
        QCOMPARE(m().sheetSelected, 1);
        QCOMPARE(m().userSelected, 2);
        QCOMPARE(m().langSelected(), 1);
        QCOMPARE(refresh.size(), 0);
    }

    // The language changes at once; every screen is rebuilt only after the handler has returned.
    void choosingLanguage_rebuildsAfterTheHandler()
    {
        configure(3, 1, 1);
        m().setLangSelected(0);
        PreferencesBase *s = build(false);
        QSignalSpy refresh(&m(), &Model::screenRefreshRequested);
        s->langPicker()->setSelectedIndex(2);
        QCOMPARE(m().langSelected(), 2);
        // The code comes from the lang attribute of entry 2.
        QCOMPARE(m().lang, QStringLiteral("l2"));
        // Nothing has been asked for yet. A rebuild at this point would delete the picker while it
        // is still sending its signal.
        QCOMPARE(refresh.size(), 0);
        flush();
        QCOMPARE(refresh.size(), 1);
    }

    // A configuration refills counts and pickers without writing into the model; the customer line and
    // the leads count stay as they were built.
    void configuration_refillsWithoutWritingOrRebuilding()
    {
        configure(1, 1, 1);
        LeadReference lead;
        lead.id = QStringLiteral("1");
        m().leads->setItems({lead});
        PreferencesBase *s = build(true);
        const QString leadsLine = s->leadsLine()->text();
        const QString customerLine = s->customerLine()->text();
        QVERIFY(!s->sheetPicker()->isEnabled());

        QSignalSpy refresh(&m(), &Model::screenRefreshRequested);
        // The model is changed completely before the event is sent. The screen reads lists and
        // selections when it is notified, so a selection set after the event would not appear in
        // the pickers.
        configure(4, 3, 2);
        m().sheetSelected = 2;
        m().userSelected = 1;
        m().setLangSelected(3);
        m().customer = QStringLiteral("other");
        // The customer above and the second lead here are changed on purpose, to show that the
        // event leaves those two lines alone: the leads line still shows the count from when the
        // screen was built.
        m().leads->setItems({lead, lead});
        m().lastUpdate = QStringLiteral("01/03/2026, 12:00");
        // Sent by hand in place of a server answer, which keeps the test independent of the
        // network. The handler runs within this line, so the checks follow without waiting.
        emit ServiceController::getInstance().configEvent(ConfigEvent{ConfigEvent::DATA_CHANGED});
        QCOMPARE(s->sheetPicker()->selectedIndex(), 2);
        QCOMPARE(s->userPicker()->selectedIndex(), 1);
        QCOMPARE(s->langPicker()->selectedIndex(), 3);
        QVERIFY(s->sheetPicker()->isEnabled() && s->userPicker()->isEnabled() &&
                s->langPicker()->isEnabled());
        QCOMPARE(m().sheetSelected, 2);
        QCOMPARE(m().userSelected, 1);
        QCOMPARE(m().langSelected(), 3);
        QCOMPARE(s->templatesLine()->text(), m().text(QStringLiteral("templates")) + QStringLiteral(": 3"));
        QVERIFY(s->labelLastUpdate()->text().endsWith(QStringLiteral(": 01/03/2026, 12:00")));
        QCOMPARE(s->leadsLine()->text(), leadsLine);
        QCOMPARE(s->customerLine()->text(), customerLine);
        flush();
        QCOMPARE(refresh.size(), 0);

        // The other two notifications rewrite the last-update line only.
        m().lastUpdate = QStringLiteral("02/03/2026, 08:15");
        emit ContentController::getInstance().contentEvent(ContentEvent{ContentEvent::DATA_CHANGED});
        QVERIFY(s->labelLastUpdate()->text().endsWith(QStringLiteral(": 02/03/2026, 08:15")));
        m().lastUpdate = QStringLiteral("03/03/2026, 09:00");
        emit DatabaseController::getInstance().databaseEvent(DatabaseEvent{DatabaseEvent::DATA_CHANGED, {}});
        QVERIFY(s->labelLastUpdate()->text().endsWith(QStringLiteral(": 03/03/2026, 09:00")));
        // A disposed screen hears none of them.
        s->dispose();
        // A text that cannot come from anywhere else: if the disposed screen were still connected,
        // its line would now end in it.
        m().lastUpdate = QStringLiteral("later");
        emit DatabaseController::getInstance().databaseEvent(DatabaseEvent{DatabaseEvent::DATA_CHANGED, {}});
        QVERIFY(!s->labelLastUpdate()->text().endsWith(QStringLiteral("later")));
    }

    void textsWithoutValue_showEmptyNeverNull_data()
    {
        QTest::addColumn<bool>("tablet");
        QTest::addRow("tablet") << true;
        QTest::addRow("phone") << false;
    }
    // A null QString for customer, last update or version must leave an empty place after the
    // colon. The search through every label also catches a line that this test does not name.
    void textsWithoutValue_showEmptyNeverNull()
    {
        QFETCH(bool, tablet);
        m().customer = QString();
        m().lastUpdate = QString();
        m().appVersion = QString();
        PreferencesBase *s = build(tablet);
        // The model is shared and initTestCase() sets the version just once, so it is put back as
        // soon as the screen has been built. The second build below needs it as well.
        m().appVersion = QStringLiteral("2.1.7");
        QCOMPARE(s->customerLine()->text(), m().text(QStringLiteral("customer")) + QStringLiteral(": "));
        QCOMPARE(s->labelLastUpdate()->text(),
                 m().text(QStringLiteral("lastUpdated")) + QStringLiteral(": "));
        for (Label *l : s->findChildren<Label *>())
            QVERIFY2(!l->text().contains(QStringLiteral("null"), Qt::CaseInsensitive), qPrintable(l->text()));
        // With values: the version row shows the first three characters and then the whole version.
        PreferencesBase *again = build(tablet);
        // From 2.1.7 the short label takes the first three characters, 2.1, and the full one sets
        // the whole version in brackets.
        QCOMPARE(again->versionLabel()->text(), QStringLiteral("Version 2.1"));
        QCOMPARE(again->versionFullLabel()->text(), QStringLiteral("(2.1.7)"));
    }

    // Customer mode on tablets only while the configuration enables it; the disaster simulation only for a
    // diagnostics account that is set and equal to the customer exactly.
    void tabletOnlyButtons_data()
    {
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<bool>("customerModeEnabled");
        QTest::addColumn<QString>("diagnostics");
        QTest::addColumn<bool>("customerModeButton");
        QTest::addColumn<bool>("disasterButton");
        QTest::addRow("tablet, customer mode enabled, diagnostics account")
            << true << true << "acme" << true << true;
        QTest::addRow("tablet, customer mode off") << true << false << "acme" << false << true;
        QTest::addRow("tablet, diagnostics setting empty") << true << true << "" << true << false;
        QTest::addRow("tablet, diagnostics differs in case") << true << false << "Acme" << false << false;
        QTest::addRow("tablet, diagnostics with a trailing blank")
            << true << false << "acme " << false << false;
        QTest::addRow("phone never shows either") << false << true << "acme" << false << false;
    }
    // A button that is not offered is a null pointer, so the conversion to bool tells whether it
    // exists. QTEST compares it with the data column of the given name. Both settings are made
    // before build(), since the screen is examined right after it is built.
    void tabletOnlyButtons()
    {
        QFETCH(bool, tablet);
        QFETCH(bool, customerModeEnabled);
        QFETCH(QString, diagnostics);
        m().customerModeEnabled = customerModeEnabled;
        DeploymentSettings::getInstance().setDiagnosticsAccount(diagnostics);
        PreferencesBase *s = build(tablet);
        QTEST(bool(s->customerModeButton()), "customerModeButton");
        QTEST(bool(s->disasterButton()), "disasterButton");
        // An empty customer never matches an empty diagnostics account.
        m().customer = QString();
        // Here both sides are empty, so a plain comparison for equality would succeed and show the
        // button. The second build deletes the screen checked above.
        DeploymentSettings::getInstance().setDiagnosticsAccount(QString());
        QVERIFY(!build(tablet)->disasterButton());
    }

    // The click switches the mode at once, while the rebuild waits for the handler to return, as
    // with the language. Selection and open lead are compared after the flush, when a rebuild
    // could have disturbed them.
    void customerModeButton_switchesOnAndRebuildsAfterTheHandler()
    {
        m().customerModeEnabled = true;
        configure(1, 1, 1);
        storage().createNewLead();
        const int selected = m().leadSelected();
        PreferencesBase *s = build(true);
        QSignalSpy refresh(&m(), &Model::screenRefreshRequested);
        s->customerModeButton()->click();
        QVERIFY(m().customerMode);
        QCOMPARE(refresh.size(), 0);
        flush();
        QCOMPARE(refresh.size(), 1);
        // The open lead stays open and selected.
        QCOMPARE(m().leadSelected(), selected);
        QVERIFY(m().hasOpenLead());
        // Put back by hand because the model is shared with the tests that follow.
        m().customerMode = false;
    }

    // The simulation empties login and leads in memory but leaves the lead's file on disk. No
    // refresh follows inside the click, so the screen still shows the old customer and one lead
    // although the model holds neither.
    void disasterSimulation_forgetsLoginAndLeadsButNotTheScreen()
    {
        DeploymentSettings::getInstance().setDiagnosticsAccount(QStringLiteral("acme"));
        configure(1, 1, 1);
        storage().createNewLead();
        // The path is worked out now because the click empties the list that it comes from.
        const QString file = StorageController::leadFilePath(m().leads->at(0).fileURL);
        PreferencesBase *s = build(true);
        const QString customerLine = s->customerLine()->text();
        s->disasterButton()->click();
        QVERIFY(m().customer.isNull() && m().user.isNull());
        QVERIFY(m().leads->isEmpty());
        QVERIFY(QFile::exists(file));
        QCOMPARE(s->customerLine()->text(), customerLine);
        QVERIFY(s->leadsLine()->text().endsWith(QStringLiteral(": 1")));
    }

    // The update runs the whole chain against the stand-in; the screen follows with its counts, pickers and
    // last-update line.
    void update_runsTheChainAndRefreshes()
    {
        m().customer = DemoServer::sampleCustomer();
        m().user = DemoServer::sampleUser();
        // The model keeps the password as the SHA-256 hex of its UTF-8 bytes, not as typed, so the
        // test has to store it in that form for the login to match.
        m().password = Digest::sha256HexUtf8(DemoServer::samplePassword());
        PreferencesBase *s = build(true);
        // The lists are still empty before the update, so the enabled picker checked later must be
        // the result of the chain.
        QVERIFY(!s->sheetPicker()->isEnabled());
        const qint64 since = server.lastSeq();
        s->updateButton()->click();
        // Waits for a last update as well as for the database, because either alone could be
        // reached before the chain has come to its end.
        QTRY_VERIFY_WITH_TIMEOUT(!m().lastUpdate.isEmpty() && m().dbReady, 60000);
        // Exactly one configuration request: the click must not start the chain twice.
        QVERIFY(requestsTo(ServiceController::CONFIG_PATH, since) == 1);
        QVERIFY(m().sheets->size() >= 3);
        QCOMPARE(s->sheetPicker()->itemCount(), m().sheets->size());
        QVERIFY(s->sheetPicker()->isEnabled());
        QCOMPARE(s->templatesLine()->text(), m().text(QStringLiteral("templates")) + QStringLiteral(": ") +
                                                 QString::number(m().sheets->size()));
        // Polled, because the label follows a notification that may arrive after the model has its
        // new time.
        QTRY_VERIFY(s->labelLastUpdate()->text().endsWith(QStringLiteral(": ") + m().lastUpdate));
    }

    // Only the button is clicked; the finished upload is recognised by the OK button, which
    // appears when there is nothing left to wait for. The headline then tells success from an
    // error, and the request itself must carry the customer and user set in init().
    void sendLog_uploadsTheLogFile()
    {
        PreferencesBase *s = build(false);
        const qint64 since = server.lastSeq();
        s->sendLogButton()->click();
        // The popup may not exist yet on the first polls, so the pointer is tested before it is
        // used.
        QTRY_VERIFY_WITH_TIMEOUT(uploader->uploadPopup() && uploader->uploadPopup()->hasOkButton(), 20000);
        QCOMPARE(uploader->uploadPopup()->headline(), m().text(QStringLiteral("sendLogPopupHeadlineDone")));
        const QList<DemoServer::Request> sent = server.requests(since);
        const auto log = std::find_if(sent.cbegin(), sent.cend(), [](const DemoServer::Request &r) {
            return r.path.endsWith(LogUploader::UPLOAD_PATH);
        });
        QVERIFY(log != sent.cend());
        QCOMPARE(log->vars.value(QStringLiteral("customer")), QStringLiteral("acme"));
        QCOMPARE(log->vars.value(QStringLiteral("user")), QStringLiteral("anna"));
    }

    void backup_needsTheDeploymentCode_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addRow("right code") << CODE << CODE << true;
        QTest::addRow("wrong code") << CODE << "Code-31X" << false;
        QTest::addRow("code with a trailing blank") << CODE << CODE + QStringLiteral(" ") << false;
        // Configured and typed text are equal here, but both are empty. Equality alone is not
        // enough: without a configured code the button must stay disabled.
        QTest::addRow("no code configured accepts nothing") << ""
                                                            << "" << false;
        QTest::addRow("no code configured, something typed") << "" << CODE << false;
    }
    // The code is compared exactly, so a different case or a trailing blank is refused. The state
    // of the button is checked after typing, and the server's request count then shows whether a
    // backup really started.
    void backup_needsTheDeploymentCode()
    {
        QFETCH(QString, configured);
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        DeploymentSettings::getInstance().setSupportBackupCode(configured);
        // A lead file in the folder gives the backup something to send.
        TestEnv::writeFile(QDir(m().leadDirectory).filePath(QStringLiteral("7.xml")),
                           "<sheet><id>7</id></sheet>");
        PreferencesBase *s = build(true);
        const qint64 since = server.lastSeq();
        s->backupButton()->click();
        auto *prompt = topPopUp<BackupPassPopup>();
        QVERIFY(prompt);
        QVERIFY(PopUpManager::isModalPopUp(prompt));
        // Input and buttons are needed at once, so the prompt is initialised here without waiting
        // for it to be laid out.
        prompt->ensureInitialized();
        if (!typed.isEmpty())
            typeInto(prompt->passwordInput(), typed);
        QCOMPARE(prompt->doitButton()->isEnabled(), sent);
        // Clicked in the refused rows as well; the count of zero requests below shows that the
        // click had no effect there.
        prompt->doitButton()->click();
        if (sent) {
            QTRY_VERIFY_WITH_TIMEOUT(ServiceController::getInstance().popup()->hasOkButton(), 20000);
            QCOMPARE(ServiceController::getInstance().popup()->subline(), QStringLiteral("Backup done."));
            QVERIFY(requestsTo(ServiceController::BACKUP_PATH, since) >= 2);
        } else {
            prompt->cancelButton()->click();
            flush();
            QCOMPARE(requestsTo(ServiceController::BACKUP_PATH, since), 0);
        }
    }

    // Log out and delete: a confirmation callout without a delete password, the password prompt with one;
    // then nothing of the account is left: store, leads, pictures, content, database, secrets.
    void logOutAndDelete_leavesNothing_data()
    {
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<QString>("deletePass");
        QTest::addColumn<QString>("typed");
        QTest::addRow("tablet, no delete password: callout") << true << ""
                                                             << "";
        QTest::addRow("phone, no delete password: callout") << false << ""
                                                            << "";
        QTest::addRow("tablet, delete password typed") << true << "Del-9"
                                                       << "Del-9";
        // The lead account's own delete password is Del-9, yet the master password from the
        // deployment settings opens the prompt too.
        QTest::addRow("phone, master password typed") << false << "Del-9"
                                                      << "Master-1";
    }
    // First puts something into every place that can hold account data, in memory, in the store,
    // in the folders and among the secrets. Then it logs out by the path that belongs to the row
    // and looks into each of those places again. A new kind of account data should be added to
    // both halves, or a leftover would go unnoticed.
    void logOutAndDelete_leavesNothing()
    {
        QFETCH(bool, tablet);
        QFETCH(QString, deletePass);
        QFETCH(QString, typed);
        DeploymentSettings::getInstance().setMasterDeletePassword(QStringLiteral("Master-1"));
        configure(2, 2, 2);
        m().password = Digest::sha256HexUtf8(QStringLiteral("pw"));
        m().deletePass = deletePass.isEmpty() ? QString() : deletePass;
        m().uploadPass = QStringLiteral("Up-1");
        m().customerModePassword = QStringLiteral("Kiosk-1");
        m().customerModeEnabled = true;
        m().layout = XmlElement::parse(QByteArray("<layout><page><type>home</type></page></layout>"));
        m().content = XmlElement::parse(QByteArray("<contents><item/></contents>"));
        m().localFiles.insert(QStringLiteral("abc"), LocalFileRecord{"a", "b", "c", "d", "e"});
        m().assets->addTexture(QStringLiteral("cover"), m().atlas->getTexture(QStringLiteral("logo01")));
        // Saving matters here: without it the store and the secrets would be empty from the start,
        // and finding them empty at the end would prove nothing. The check of the two secrets
        // below serves the same purpose.
        QVERIFY(storage().saveConfig() && storage().saveLogin() && storage().saveContent());
        storage().createNewLead();
        QVERIFY(m().hasOpenLead());
        // Taken before the reset, which empties the lead list that leads to this path.
        const QString leadFile = StorageController::leadFilePath(m().leads->at(0).fileURL);
        TestEnv::writeFile(QDir(m().imageDirectory).filePath(QStringLiteral("1.jpg")), "jpeg");
        TestEnv::writeFile(QDir(m().contentDirectory).filePath(QStringLiteral("doc.pdf")), "pdf");
        MemoryProtectedStorage &secrets = AppState::secrets();
        QVERIFY(secrets.contains(QStringLiteral("password")) &&
                secrets.contains(QStringLiteral("uploadPass")));

        PreferencesBase *s = build(tablet);
        QSignalSpy refresh(&m(), &Model::screenRefreshRequested);
        // Set just for the reset and taken back after the flush, so the model does not keep a
        // pointer to this test's stage.
        m().main = stage.get();
        s->clearButton()->click();
        if (deletePass.isEmpty()) {
            QVERIFY(s->callout());
            // The callout has the confirming button itself as its content, so the cast also checks
            // the type.
            auto *confirm = qobject_cast<Button *>(s->callout()->content());
            QVERIFY(confirm);
            QCOMPARE(confirm->label(), m().text(QStringLiteral("logoutDelete")));
            QVERIFY(!topPopUp<DeletePassPopup>());
            QVERIFY(m().hasOpenLead()); // nothing deleted before the confirming tap
            confirm->click();
        } else {
            // With a delete password the prompt takes the place of the callout; the two must not
            // appear together.
            QVERIFY(!s->callout());
            auto *prompt = topPopUp<DeletePassPopup>();
            QVERIFY(prompt);
            prompt->ensureInitialized();
            typeInto(prompt->passwordInput(), typed);
            QVERIFY(prompt->doitButton()->isEnabled());
            prompt->doitButton()->click();
        }
        QVERIFY(m().hasOpenLead()); // the reset waits until the handler has returned
        flush();
        m().main = nullptr;

        QVERIFY(m().sheets->isEmpty() && m().languages->isEmpty() && m().users->isEmpty());
        QVERIFY(m().leads->isEmpty() && !m().hasOpenLead() && m().currentLead.isNull());
        QCOMPARE(m().sheetSelected, -1);
        QCOMPARE(m().userSelected, -1);
        QCOMPARE(m().leadCounter, 0);
        QVERIFY(m().customer.isNull() && m().user.isNull() && m().password.isNull());
        QVERIFY(m().deletePass.isNull() && m().uploadPass.isNull() && m().customerModePassword.isNull());
        QVERIFY(!m().customerModeEnabled);
        QVERIFY(m().layout.isNull() && m().content.isNull() && m().localFiles.isEmpty());
        QVERIFY(m().assets->textureNames().isEmpty());
        // One request to rebuild for the whole reset, although many parts of the model were
        // emptied.
        QCOMPARE(refresh.size(), 1);
        // No lead, no picture, no content file: the folders go in the background.
        QTRY_VERIFY(!QFile::exists(leadFile));
        QTRY_VERIFY(QDir(m().imageDirectory).isEmpty());
        QTRY_VERIFY(QDir(m().contentDirectory).isEmpty());
        // No secret left in the keychain.
        for (const char *key :
             {"password", "uploadPass", "deletePass", "deleteLeadPass", "customerModePassword"})
            QVERIFY2(!secrets.contains(QString::fromLatin1(key)), key);
        // The store, read back as at the next start, holds an empty account.
        storage().reopenStore();
        storage().loadData();
        QVERIFY(m().sheets->isEmpty() && m().leads->isEmpty() && m().users->isEmpty());
        QVERIFY(m().customer.isNull() && m().user.isNull() && m().password.isNull());
        QVERIFY(m().uploadPass.isNull() && m().customerModePassword.isNull());
        QVERIFY(m().localFiles.isEmpty() && m().layout.isNull());
    }

    void cancellingTheDeletePrompt_changesNothing()
    {
        configure(1, 1, 1);
        m().deletePass = QStringLiteral("Del-9");
        storage().createNewLead();
        PreferencesBase *s = build(true);
        s->clearButton()->click();
        auto *prompt = topPopUp<DeletePassPopup>();
        QVERIFY(prompt);
        prompt->ensureInitialized();
        // Differs from the set password in the first letter's case alone, which is enough to keep
        // the button disabled. The open lead and the one sheet must then survive the cancelling.
        typeInto(prompt->passwordInput(), QStringLiteral("del-9"));
        QVERIFY(!prompt->doitButton()->isEnabled());
        prompt->cancelButton()->click();
        flush();
        QVERIFY(m().hasOpenLead());
        QCOMPARE(m().sheets->size(), 1);
    }

    // Every control can be found by its name and has its natural role.
    void controls_haveAccessibleNamesAndRoles()
    {
        // All six buttons are wanted below. The last two exist on a tablet with customer mode
        // enabled and a diagnostics account equal to the customer, which init() set to acme.
        m().customerModeEnabled = true;
        DeploymentSettings::getInstance().setDiagnosticsAccount(QStringLiteral("acme"));
        PreferencesBase *s = build(true);
        for (Button *b : {s->updateButton(), s->clearButton(), s->sendLogButton(), s->backupButton(),
                          s->customerModeButton(), s->disasterButton()}) {
            QVERIFY(b);
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::Button);
            // A screen reader hears the text that is visible on the button.
            QCOMPARE(a->text(QAccessible::Name), b->label());
        }
        for (PickerList *p : {s->langPicker(), s->sheetPicker(), s->userPicker()}) {
            // The role is asked of the button inside the picker, since that is what is pressed,
            // while the name is asked of the picker itself.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(p->button());
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::Button);
            QVERIFY(!p->accessibleName().isEmpty());
        }
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
