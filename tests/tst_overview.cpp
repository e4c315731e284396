/*
 * Drives the tablet and phone overview screens with simulated taps and key strokes, then checks
 * the lead list, the files on disk, the stored settings and what a local demo server received. A
 * typical test adds leads through addLead, puts a screen up through show, taps its widgets and
 * compares the results. The model and the two controllers are singletons shared by the whole run,
 * so init brings them back to a known state before a test and cleanup ends uploads and popups left
 * behind. Screens belong to one navigator on one stage widget, both created once in initTestCase.
 * Request counts are taken relative to a sequence number that init records.
 */
#include "Model.h"
#include "Theme.h"
#include "components/FieldLabel.h"
#include "components/popups/DeleteLeadPassPopup.h"
#include "components/popups/NoEditPopup.h"
#include "components/popups/ServicePopup.h"
#include "components/popups/UploadPassPopup.h"
#include "components/renderer/OverviewRenderer.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/Header.h"
#include "kit/ImageLoader.h"
#include "kit/Label.h"
#include "kit/LayoutGroup.h"
#include "kit/List.h"
#include "kit/PopUpManager.h"
#include "kit/Quad.h"
#include "kit/ScreenNavigator.h"
#include "kit/ScrollContainer.h"
#include "kit/TextInput.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "platform/SettingsStore.h"
#include "screens/Overview.h"
#include "screens/OverviewPhone.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {
const QString SECRET = QStringLiteral("Secret-7x");
const QString WRONG = QStringLiteral("Wrong-3z");

// One text field and one business card; the name field is shown in the overview.
const char *SHEET = R"(<sheet><sheetName>Fair</sheetName><cat><page><group><col>
  <field><id>f_name</id><type>TextInput</type><overview>1</overview>
    <name><lang lang="en-GB" value="Name"/></name></field>
  <field><id>f_card</id><type>card</type></field>
</col></group></page></cat></sheet>)";

// Three rounds, because handling one event can post further ones. DeferredDelete is sent
// explicitly: outside a running event loop, processEvents does not deliver it, and widgets
// released with deleteLater would stay alive.
void flush()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The tests pass the ids from SHEET, so a lead must have been created while that sheet was set.
// Tests that install a sheet of their own do not go through here.
pugi::xml_node field(const XmlElement &lead, const char *id)
{
    return Xml::findDescendant(lead.node(), "field", "id", QLatin1String(id));
}

// Types `text` as a user would; an empty text is typed as one character and erased.
void typeInto(TextInput *input, const QString &text)
{
    QLineEdit *editor = input->editor();
    editor->setFocus();
    if (text.isEmpty()) {
        // Typing and erasing leaves the editor empty but makes its text change twice, so whatever
        // depends on an edit has run, as it would not for an untouched field.
        QTest::keyClicks(editor, QStringLiteral("x"));
        QTest::keyClick(editor, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(editor, text);
    }
}

// Searches from the end of the popup list, so the last popup of type T wins and popups of other
// types above it are passed over. Returns null when there is none, which tests use to check that
// no prompt came up.
template<class T> T *topPopUp()
{
    // The list is held in a local because crbegin and crend must come from the same container.
    const QList<QWidget *> popups = PopUpManager::popUps();
    for (auto it = popups.crbegin(); it != popups.crend(); ++it)
        if (auto *p = qobject_cast<T *>(*it))
            return p;
    return nullptr;
}

enum class Device
{
    Tablet,
    Phone
};
// State of the password that guards an action. passwordGuard turns Set into SECRET, Empty into an
// empty string and Unreadable into Model::UNREADABLE_SECRET.
enum class Configured
{
    Set,
    Empty,
    Unreadable
};
// What the user enters in the prompt: SECRET, WRONG or nothing at all.
enum class Typed
{
    Right,
    Wrong,
    Empty
};
enum class Action
{
    Upload,
    UploadAll,
    Delete
};
} // namespace

// Lets the enums travel through the test data table, which stores its cells by meta type. The
// declarations must stand at global scope, outside the unnamed namespace, and ahead of the first
// addColumn that uses them.
Q_DECLARE_METATYPE(Device)
Q_DECLARE_METATYPE(Configured)
Q_DECLARE_METATYPE(Typed)
Q_DECLARE_METATYPE(Action)

class TestOverview : public QObject
{
    Q_OBJECT
    DemoServer server;
    // Owned here, while m.theme holds a plain pointer to it. cleanupTestCase therefore clears that
    // pointer before the theme is freed.
    std::unique_ptr<Theme> theme;
    std::unique_ptr<QWidget> stage;
    // Created on the stage in initTestCase and not deleted by this class. The model gets the same
    // pointer in init.
    ScreenNavigator *nav = nullptr;
    Model &m = Model::getInstance();
    ServiceController &sc = ServiceController::getInstance();
    static StorageController &storage() { return StorageController::getInstance(); }
    // Last request number of the server when the current test began. Passing it to server.requests
    // leaves out what earlier tests sent.
    qint64 since = 0;

    // A new lead with a name and, when `withCard`, a card picture and thumbnail in the images folder.
    QString addLead(const QString &name, bool withCard = false, const QString &status = QString())
    {
        // The steps below rely on the new lead being the last one in the list and also the current
        // one: the id is read from the end of the list, the fields are written to currentLead.
        storage().createNewLead();
        const QString id = m.leads->at(m.leads->size() - 1).id;
        Xml::setChildText(field(m.currentLead, "f_name"), "value", name);
        if (withCard) {
            QImage picture(40, 24, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            // Both names start with the lead's id. Tests rebuild them from the id to check that
            // the files were removed, kept or sent.
            const QString image = id + QStringLiteral("_card.jpg");
            const QString thumb = id + QStringLiteral("_card_thumb.jpg");
            picture.save(QDir(m.imageDirectory).filePath(image), "JPG");
            picture.scaled(20, 12).save(QDir(m.imageDirectory).filePath(thumb), "JPG");
            Xml::setChildText(field(m.currentLead, "f_card"), "imageFileName", image);
            Xml::setChildText(field(m.currentLead, "f_card"), "thumbFileName", thumb);
        }
        // An empty status means that the one given by createNewLead stays. A test that needs a
        // truly empty status has to set it itself, as enableRules does.
        if (!status.isEmpty()) {
            LeadReference ref = m.leads->at(m.leadSelected());
            ref.status = status;
            // The reference is changed as a copy and put back through replace, rather than written
            // in place as edit_opensEditorOrNoEditWarning does on purpose.
            m.leads->replace(m.leadSelected(), ref);
        }
        // Saving comes last, when the field values, the card names and the status are all in
        // place.
        storage().saveStatus();
        return id;
    }
    // Returns -1 for an id that is no longer in the list, which the tests read as "removed". Tests
    // keep ids rather than positions because positions shift when a lead ahead is removed.
    int indexOf(const QString &id) const
    {
        for (int i = 0; i < m.leads->size(); ++i)
            if (m.leads->at(i).id == id)
                return i;
        return -1;
    }
    // Also used to remove a lead's file behind the application's back, which leaves a reference
    // without a file.
    QString leadPath(const QString &id) const
    {
        return QDir(m.leadDirectory).filePath(id + QStringLiteral(".xml"));
    }
    // Path at which the demo server keeps a lead it has received. Only the path is built; callers
    // test whether the file exists.
    QString receivedLead(const QString &id) const
    {
        return QDir(server.storeDir()).filePath(QStringLiteral("leads/") + id + QStringLiteral(".xml"));
    }
    // Sorted by name, so the result can be compared with a fixed list. A lead without received
    // images gives an empty list, as QDir lists nothing for a folder that does not exist.
    QStringList receivedImages(const QString &id) const
    {
        return QDir(QDir(server.storeDir()).filePath(QStringLiteral("images/") + id))
            .entryList(QDir::Files, QDir::Name);
    }
    // The lead ids the settings store holds, read back from its file.
    QStringList storedIds()
    {
        // Without reopening, the ids could come from values held in memory, and a change that was
        // not written would go unnoticed.
        storage().reopenStore();
        QStringList ids;
        for (const LeadReference &r :
             SettingsStore::records<LeadReference>(storage().store().value(QStringLiteral("leads"))))
            ids << r.id;
        return ids;
    }
    // Counts requests of the current test by the end of their path. The request method is not
    // looked at, so any kind of request to that endpoint counts.
    int posts(const QString &endpoint)
    {
        int n = 0;
        for (const DemoServer::Request &r : server.requests(since))
            n += r.path.endsWith(endpoint) ? 1 : 0;
        return n;
    }

    // Replaces whatever screen is up with a fresh overview. The returned pointer must not be used
    // after the next call, which clears the navigator first.
    OverviewBase *show(Device device)
    {
        nav->clear();
        // Lets the previous screen go completely before another one is registered under the same
        // id.
        flush();
        if (device == Device::Phone)
            nav->addScreen<OverviewPhone>(QStringLiteral("overview"));
        else
            nav->addScreen<Overview>(QStringLiteral("overview"));
        auto *screen = qobject_cast<OverviewBase *>(nav->show(QStringLiteral("overview")));
        flush();
        return screen;
    }
    // The cast holds because show registers Overview itself for Device::Tablet.
    Overview *showTablet() { return static_cast<Overview *>(show(Device::Tablet)); }
    // Taps the row of `index` as a finger would.
    void tapRow(OverviewBase *screen, int index)
    {
        // Scrolling and the flush come before itemRect, so that the tap point is computed from the
        // row's final place in the list.
        screen->list->scrollToIndex(index);
        flush();
        const QPoint at = screen->list->itemRect(index).center();
        QTest::mouseClick(screen->list, Qt::LeftButton, {}, at);
        flush();
    }
    void tap(QAbstractButton *b)
    {
        // A failing check here marks the test as failed but returns from this helper only; the
        // calling test goes on with its next line.
        QVERIFY(b);
        // A disabled button ignores the click. passwordGuard relies on this when it taps the
        // prompt's button after a wrong password.
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        flush();
    }
    // An upload has ended when none is running and its popup is either hidden or waiting with an
    // OK button. The second case covers a run that stopped with a message. Returns true at once if
    // nothing was started, and false when the time is up. Events are processed while waiting, so
    // the upload can proceed.
    bool waitEnd(int ms = 20000)
    {
        return QTest::qWaitFor(
            [&] { return !sc.isUploadRunning() && (!sc.popup()->isShown() || sc.popup()->hasOkButton()); },
            ms);
    }

private slots:
    void initTestCase()
    {
        // Comes before the model is initialised and its folders are set up, so that these already
        // work in the isolated environment.
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        m.appVersion = QStringLiteral("2.0.0");
        // Stage size and resolution are set before the theme is built, and the size equals that of
        // the stage widget below.
        Runtime::getInstance().setStageSize(QSize(1024, 768));
        Runtime::getInstance().setScreenDpi(264);
        m.isPhone = false;
        theme = std::make_unique<Theme>(true);
        m.theme = theme.get();
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        stage = std::make_unique<QWidget>();
        stage->resize(1024, 768);
        nav = new ScreenNavigator(stage.get());
        // Without a transition a screen is in place right after show, and one flush is enough
        // before a test looks at it.
        nav->setTransitionDuration(0);
        // An empty widget is enough for the editor, as the tests check only that the navigator
        // switched to this id.
        nav->addScreen(QStringLiteral("editor"), [] { return new QWidget; });
        stage->show();
        // Popups need the stage as their root, so this follows its creation. cleanupTestCase
        // unsets it before the stage is destroyed.
        PopUpManager::setRoot(stage.get());
    }

    void init()
    {
        // The screen goes first, so that no overview is on show while the leads are removed under
        // it.
        nav->clear();
        flush();
        while (!m.leads->isEmpty()) {
            storage().loadLead(0);
            // A lead whose file is missing cannot be loaded, so it does not become the selected
            // one and deleteSelectedLead would not act on it. Its reference is then dropped
            // directly. Tests that remove a lead file leave such entries behind.
            if (m.leadSelected() != 0) {
                m.leads->removeAt(0);
                continue;
            }
            storage().deleteSelectedLead();
        }
        // Both resets run before the values below are assigned, so the assignments are what the
        // test starts with.
        QVERIFY(AppState::reset());
        QVERIFY(server.reset());
        m.nav = nav;
        m.serverURL = server.baseUrl();
        // Set again for each test, since some tests install their own sheets. New leads are made
        // from the sheet that is set at that moment.
        m.sheets->setItems({XmlElement::parse(QByteArray(SHEET))});
        m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        // The model takes the password as a SHA-256 hex digest, not as plain text.
        m.password = Digest::sha256HexUtf8(QStringLiteral("fair2026"));
        // No pause between upload steps, which keeps the upload tests short.
        sc.uploadStepPause = 0;
        // Taken at the very end, so that requests made during the preparation do not count for the
        // test.
        since = server.lastSeq();
    }

    void cleanup()
    {
        // Comes first because a test can fail while its fault is still active. A hanging endpoint
        // would otherwise keep the upload running until waitEnd times out.
        server.clearFault(QStringLiteral("get_lead.php"));
        QVERIFY(waitEnd());
        nav->clear();
        // Some tests end with a popup still open, such as the recovery message, and it would be
        // found by the next test's topPopUp.
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        flush();
    }

    void cleanupTestCase()
    {
        // Shared pointers are cleared before the objects behind them go. The stage is destroyed
        // while the theme still exists, so its widgets can use the theme to the end.
        m.nav = nullptr;
        PopUpManager::setRoot(nullptr);
        stage.reset();
        m.theme = nullptr;
        theme.reset();
    }

    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that once per
    // row, with init and cleanup around each run.
    void uploadOne_sendsLeadAndCardThenRemovesIt_data()
    {
        QTest::addColumn<Device>("device");
        QTest::newRow("tablet starts at once") << Device::Tablet;
        QTest::newRow("phone confirms first") << Device::Phone;
    }
    void uploadOne_sendsLeadAndCardThenRemovesIt()
    {
        QFETCH(Device, device);
        const QString sent = addLead(QStringLiteral("Ada"), true);
        // Added without a card and left unsent; it shows that the upload touches just the selected
        // lead.
        const QString kept = addLead(QStringLiteral("Bob"));
        const QString image = QDir(m.imageDirectory).filePath(sent + QStringLiteral("_card.jpg"));
        OverviewBase *screen = show(device);
        // The lead added last is the selected one, so the tap on row 0 is a real change of
        // selection.
        QCOMPARE(screen->list->selectedIndex(), 1);
        tapRow(screen, 0);
        QCOMPARE(m.leadSelected(), 0);
        QCOMPARE(Xml::childText(m.currentLead.node(), "id"), sent);

        // On the tablet this tap starts the upload. On the phone it opens a callout, and the
        // upload starts with the button in it.
        tap(screen->uploadButton);
        if (device == Device::Phone) {
            // Nothing starts before the confirmation.
            QVERIFY(!sc.isUploadRunning());
            QVERIFY(screen->callout);
            tap(screen->confirmButton());
            QVERIFY(!screen->callout);
        }
        // The tap returns while the upload is still going, since the upload continues through the
        // event loop.
        QVERIFY(sc.isUploadRunning());
        QVERIFY(sc.popup()->isShown());
        QCOMPARE(sc.popup()->headline(), m.text(QStringLiteral("uploading")));
        QVERIFY(waitEnd());
        // A finished upload leaves no OK button. If there is one, the run stopped with a message,
        // and its text is printed with the failure.
        QVERIFY2(!sc.popup()->hasOkButton(), qPrintable(sc.popup()->subline()));

        QCOMPARE(indexOf(sent), -1);
        QCOMPARE(screen->list->itemCount(), 1);
        // The selection does not move on to the remaining lead, so the upload button has nothing
        // to act on and is off.
        QCOMPARE(screen->list->selectedIndex(), -1);
        QVERIFY(!screen->uploadButton->isEnabled());
        QVERIFY(!QFile::exists(leadPath(sent)));
        QVERIFY(!QFile::exists(image));
        QVERIFY(QFile::exists(leadPath(kept)));
        QCOMPARE(storedIds(), QStringList{kept});
        QVERIFY(QFile::exists(receivedLead(sent)));
        // The lead has a picture and a thumbnail on disk, but just the full picture is sent.
        QCOMPARE(receivedImages(sent), QStringList{sent + QStringLiteral("_card.jpg")});
        QVERIFY(!QFile::exists(receivedLead(kept)));
        QCOMPARE(posts(QStringLiteral("get_lead.php")), 1);
    }

    void uploadAll_skipsIncompleteAndStopsAtMissingFile_data()
    {
        QTest::addColumn<Device>("device");
        QTest::newRow("tablet") << Device::Tablet;
        QTest::newRow("phone") << Device::Phone;
    }
    // Five leads in a row: the first is sent, the incomplete one is passed over, the next is sent,
    // the one without a file ends the run and the last is not reached. That makes two uploads and
    // three leads left.
    void uploadAll_skipsIncompleteAndStopsAtMissingFile()
    {
        QFETCH(Device, device);
        const QString first = addLead(QStringLiteral("Ada"), true);
        const QString incomplete = addLead(QStringLiteral("Bob"), false, Model::LEAD_STATUS_INCOMPLETE);
        const QString second = addLead(QStringLiteral("Cem"));
        const QString missing = addLead(QStringLiteral("Dan"));
        const QString after = addLead(QStringLiteral("Eve"));
        // The selection starts on a lead that the run will remove, instead of on the last one
        // added.
        storage().loadLead(indexOf(first));
        // The reference stays in the list, so the run comes upon an entry that has no file.
        QVERIFY(QFile::remove(leadPath(missing)));
        OverviewBase *screen = show(device);

        tap(screen->optionsButton);
        QVERIFY(screen->callout);
        tap(screen->uploadAllButton());
        QVERIFY(!screen->callout);
        QVERIFY(sc.isUploadRunning());
        // Waits for the end of the run alone; whether the popup then has an OK button is a check
        // of its own below.
        QVERIFY(QTest::qWaitFor([&] { return !sc.isUploadRunning(); }, 20000));

        // The run stops at the lead whose file is gone and says so; the leads after it stay.
        QVERIFY(sc.popup()->hasOkButton());
        QCOMPARE(sc.popup()->subline(), QStringLiteral("Lead file not found."));
        QVERIFY(QFile::exists(receivedLead(first)));
        QVERIFY(QFile::exists(receivedLead(second)));
        QCOMPARE(receivedImages(first).size(), 1);
        for (const QString &id : {incomplete, missing, after})
            QVERIFY2(!QFile::exists(receivedLead(id)), qPrintable(id));
        // The missing file is noticed before a request goes out for that lead, so there are two
        // requests and not three.
        QCOMPARE(posts(QStringLiteral("get_lead.php")), 2);
        QVERIFY(!QFile::exists(leadPath(first)));
        QVERIFY(!QFile::exists(leadPath(second)));
        QVERIFY(QFile::exists(leadPath(incomplete)));
        QVERIFY(QFile::exists(leadPath(after)));
        // The three leads that are left keep their order, and the stored list agrees with the one
        // in memory.
        QCOMPARE(storedIds(), (QStringList{incomplete, missing, after}));
        QCOMPARE(screen->list->itemCount(), 3);
        QCOMPARE(m.leads->at(indexOf(incomplete)).status, Model::LEAD_STATUS_INCOMPLETE);
        // This lead was added without a status, so it still has the one it was created with.
        QCOMPARE(m.leads->at(indexOf(after)).status, Model::LEAD_STATUS_LOCAL);
        // The list follows the selection, which the missing file left empty.
        QCOMPARE(screen->list->selectedIndex(), m.leadSelected());
        QCOMPARE(m.leadSelected(), -1);
        sc.popup()->pressOk();
    }

    void uploadAll_nothingToUpload_onlyClosesCallout_data()
    {
        QTest::addColumn<bool>("withPassword");
        QTest::newRow("no password") << false;
        QTest::newRow("password asked all the same") << true;
    }
    // Neither an incomplete nor a verified lead is taken by an upload of all. With a password set,
    // the prompt comes before it turns out that there is nothing to send.
    void uploadAll_nothingToUpload_onlyClosesCallout()
    {
        QFETCH(bool, withPassword);
        const QString incomplete = addLead(QStringLiteral("Ada"), false, Model::LEAD_STATUS_INCOMPLETE);
        const QString verified = addLead(QStringLiteral("Bob"), false, Model::LEAD_STATUS_VERIFIED);
        m.uploadPass = withPassword ? SECRET : QString();
        Overview *screen = showTablet();
        tap(screen->optionsButton);
        tap(screen->uploadAllButton());
        QVERIFY(!screen->callout);
        auto *prompt = topPopUp<UploadPassPopup>();
        // The prompt must appear exactly when a password is set, so both rows are covered by one
        // comparison.
        QCOMPARE(prompt != nullptr, withPassword);
        if (prompt) {
            typeInto(prompt->passwordInput(), SECRET);
            tap(prompt->doitButton());
        }
        // Returns immediately if no upload was started, which is the expected case here.
        QVERIFY(waitEnd());
        QVERIFY(!sc.popup()->isShown());
        QCOMPARE(server.requests(since).size(), 0);
        QCOMPARE(storedIds(), (QStringList{incomplete, verified}));
        QVERIFY(QFile::exists(leadPath(incomplete)));
        QVERIFY(QFile::exists(leadPath(verified)));
    }

    void deleteOne_removesFilesAndReference_data()
    {
        QTest::addColumn<Device>("device");
        QTest::addColumn<bool>("withPassword");
        QTest::newRow("tablet, confirmation") << Device::Tablet << false;
        QTest::newRow("tablet, password") << Device::Tablet << true;
        QTest::newRow("phone, confirmation") << Device::Phone << false;
        QTest::newRow("phone, password") << Device::Phone << true;
    }
    // With a delete password the prompt takes the place of the confirmation callout; without one
    // the callout asks. Both ways must end in the same state, which is checked after the branch.
    void deleteOne_removesFilesAndReference()
    {
        QFETCH(Device, device);
        QFETCH(bool, withPassword);
        const QString gone = addLead(QStringLiteral("Ada"), true);
        // The second lead has a card too, so removing more image files than those of the deleted
        // lead would show up.
        const QString kept = addLead(QStringLiteral("Bob"), true);
        m.deleteLeadPass = withPassword ? SECRET : QString();
        OverviewBase *screen = show(device);
        tapRow(screen, 0);

        tap(screen->deleteButton);
        if (withPassword) {
            QVERIFY(!screen->callout);
            auto *prompt = topPopUp<DeleteLeadPassPopup>();
            QVERIFY(prompt);
            typeInto(prompt->passwordInput(), SECRET);
            tap(prompt->doitButton());
        } else {
            QVERIFY(!topPopUp<DeleteLeadPassPopup>());
            QVERIFY(screen->callout);
            QCOMPARE(screen->confirmButton()->styleNames(), QStringList{Theme::BUTTON_DELETE});
            // Nothing is deleted before the confirming tap.
            QCOMPARE(indexOf(gone), 0);
            tap(screen->confirmButton());
            QVERIFY(!screen->callout);
        }
        QCOMPARE(indexOf(gone), -1);
        QCOMPARE(screen->list->itemCount(), 1);
        QCOMPARE(screen->list->selectedIndex(), -1);
        // The off state is visible in two ways, the enabled flag and the opacity, and both must
        // change together.
        for (Button *b : {screen->uploadButton, screen->editButton, screen->deleteButton}) {
            QVERIFY(!b->isEnabled());
            QCOMPARE(Kit::alpha(b), OverviewBase::OFF_ALPHA);
        }
        QVERIFY(!QFile::exists(leadPath(gone)));
        QVERIFY(!QFile::exists(QDir(m.imageDirectory).filePath(gone + QStringLiteral("_card.jpg"))));
        QVERIFY(!QFile::exists(QDir(m.imageDirectory).filePath(gone + QStringLiteral("_card_thumb.jpg"))));
        QVERIFY(QFile::exists(leadPath(kept)));
        QVERIFY(QFile::exists(QDir(m.imageDirectory).filePath(kept + QStringLiteral("_card.jpg"))));
        // The reference is gone from the settings file as well, not just from the list in memory.
        QCOMPARE(storedIds(), QStringList{kept});
        // Deleting is a local matter and sends no request.
        QCOMPARE(server.requests(since).size(), 0);
        QVERIFY(!TestEnv::logText().contains(SECRET));
    }

    // There is no row for a tablet upload, because that starts without a confirmation.
    void confirmationDismissed_changesNothing_data()
    {
        QTest::addColumn<Device>("device");
        QTest::addColumn<bool>("upload");
        QTest::newRow("tablet delete") << Device::Tablet << false;
        QTest::newRow("phone delete") << Device::Phone << false;
        QTest::newRow("phone upload") << Device::Phone << true;
    }
    void confirmationDismissed_changesNothing()
    {
        QFETCH(Device, device);
        QFETCH(bool, upload);
        const QString id = addLead(QStringLiteral("Ada"));
        OverviewBase *screen = show(device);
        tap(upload ? screen->uploadButton : screen->deleteButton);
        QVERIFY(screen->callout);
        // A tap beside the callout closes it without its button.
        QTest::mouseClick(PopUpManager::layer(), Qt::LeftButton, {},
                          QPoint(5, PopUpManager::stageSize().height() - 5));
        flush();
        QVERIFY(!screen->callout);
        // Gives an action that was started with a delay time to show before the checks that
        // nothing happened.
        QTest::qWait(100);
        QVERIFY(!sc.isUploadRunning());
        QCOMPARE(indexOf(id), 0);
        QVERIFY(QFile::exists(leadPath(id)));
        QCOMPARE(server.requests(since).size(), 0);
    }

    // Goes down to an empty list, where the last deletion also has to empty the current lead and
    // the detail labels.
    void deleteAll_oneAfterAnother_leavesNothing()
    {
        QStringList ids;
        for (const char *name : {"Ada", "Bob", "Cem"})
            ids << addLead(QLatin1String(name), true);
        Overview *screen = showTablet();
        while (screen->list->itemCount() > 0) {
            // A row must be tapped in every round, as the selection is empty after a deletion.
            // Going from the last row up, the loop ends when no item is left.
            tapRow(screen, screen->list->itemCount() - 1);
            tap(screen->deleteButton);
            tap(screen->confirmButton());
        }
        QVERIFY(m.leads->isEmpty());
        QVERIFY(m.currentLead.isNull());
        QCOMPARE(storedIds(), QStringList());
        QCOMPARE(QDir(m.leadDirectory).entryList(QDir::Files), QStringList());
        // Each lead had a picture and a thumbnail, so an empty folder means that both kinds of
        // file went with their leads.
        QCOMPARE(QDir(m.imageDirectory).entryList(QDir::Files), QStringList());
        QCOMPARE(server.requests(since).size(), 0);
        // The value itself is empty, while the label shows the placeholder for it.
        QCOMPARE(screen->leadName->fieldValue(), QString());
        QCOMPARE(screen->leadName->valueLabel()->text(), FieldLabel::EMPTY_VALUE);
        QVERIFY(screen->fieldLabels().isEmpty());
    }

    // Crosses three actions, three password states and three inputs, which gives 27 rows.
    void passwordGuard_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<Configured>("configured");
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("runs");
        const QList<QPair<const char *, Action>> actions{
            {"upload", Action::Upload}, {"upload all", Action::UploadAll}, {"delete", Action::Delete}};
        const QList<QPair<const char *, Configured>> configs{
            {"set", Configured::Set}, {"empty", Configured::Empty}, {"unreadable", Configured::Unreadable}};
        const QList<QPair<const char *, Typed>> typings{
            {"right", Typed::Right}, {"wrong", Typed::Wrong}, {"empty", Typed::Empty}};
        for (const auto &[an, a] : actions)
            for (const auto &[cn, c] : configs)
                for (const auto &[tn, t] : typings) {
                    // An unreadable password still asks. Treating it like an empty one would let
                    // the action run without any password.
                    const bool asks = c != Configured::Empty;
                    // An action runs if no password is set, or if one is set and typed correctly.
                    // "delete, unreadable, typed right" gives asks true and runs false, since no
                    // input can match a password that cannot be read.
                    const bool runs = c == Configured::Empty || (c == Configured::Set && t == Typed::Right);
                    // The row name is put together from all three parts. Where no password is set
                    // the prompt does not appear, so the typed part has no effect there.
                    QTest::addRow("%s, %s, typed %s", an, cn, tn) << a << c << t << asks << runs;
                }
    }
    void passwordGuard()
    {
        QFETCH(Action, action);
        QFETCH(Configured, configured);
        QFETCH(Typed, typed);
        QFETCH(bool, asks);
        QFETCH(bool, runs);
        const QString id = addLead(QStringLiteral("Ada"));
        const QString stored = configured == Configured::Set          ? SECRET
                               : configured == Configured::Unreadable ? Model::UNREADABLE_SECRET
                                                                      : QString();
        // Deleting has a password of its own; uploading one lead and uploading all share the
        // other.
        if (action == Action::Delete)
            m.deleteLeadPass = stored;
        else
            m.uploadPass = stored;
        Overview *screen = showTablet();
        QCOMPARE(screen->list->selectedIndex(), 0);

        if (action == Action::UploadAll) {
            tap(screen->optionsButton);
            tap(screen->uploadAllButton());
        } else {
            tap(action == Action::Upload ? screen->uploadButton : screen->deleteButton);
        }
        // The two searches return different popup types, so one is cast to the common base to let
        // the conditional expression have a type. Null stays null.
        PasswordPopup *prompt = action == Action::Delete
                                    ? static_cast<PasswordPopup *>(topPopUp<DeleteLeadPassPopup>())
                                    : topPopUp<UploadPassPopup>();
        QCOMPARE(prompt != nullptr, asks);
        if (prompt) {
            // The two upload actions share a popup type, and the caption of its button tells them
            // apart.
            if (action != Action::Delete)
                QCOMPARE(prompt->doitButton()->label(),
                         m.text(action == Action::Upload ? QStringLiteral("upload")
                                                         : QStringLiteral("uploadall")));
            // Nothing runs while the prompt is open.
            QVERIFY(!sc.isUploadRunning());
            QCOMPARE(indexOf(id), 0);
            const QString text = typed == Typed::Right ? SECRET : typed == Typed::Wrong ? WRONG : QString();
            typeInto(prompt->passwordInput(), text);
            // The button follows the typed text and is on only for a match. With an unreadable
            // password it stays off even for the right text.
            QCOMPARE(prompt->doitButton()->isEnabled(), runs);
            // Tapped in any case: when the button is off, the tap must leave the prompt open and
            // start nothing, and the prompt is then cancelled.
            tap(prompt->doitButton());
            if (!runs) {
                QVERIFY(!prompt->isClosed());
                tap(prompt->cancelButton());
            }
        } else if (action == Action::Delete) {
            tap(screen->confirmButton());
        }
        QVERIFY(waitEnd());
        // The lead disappears exactly when the action ran. An upload that ran also leaves a copy
        // on the server; a deletion leaves none. For "delete, empty" the lead and its file are
        // gone and nothing was received.
        QCOMPARE(indexOf(id) == -1, runs);
        QCOMPARE(QFile::exists(leadPath(id)), !runs);
        QCOMPARE(QFile::exists(receivedLead(id)), runs && action != Action::Delete);
        // Neither the configured password nor a wrong attempt may turn up in the log.
        const QString log = TestEnv::logText();
        QVERIFY(!log.contains(SECRET));
        QVERIFY(!log.contains(WRONG));
    }

    void secondTap_whileUploadRuns_startsNothing()
    {
        const QString first = addLead(QStringLiteral("Ada"));
        const QString second = addLead(QStringLiteral("Bob"));
        // A hanging endpoint keeps the first upload under way for as long as the test needs it.
        QVERIFY(server.setFault(QStringLiteral("get_lead.php"), QStringLiteral("hang")));
        Overview *screen = showTablet();
        // Uploads the second lead, which is selected because it was added last.
        tap(screen->uploadButton);
        // Waits until the request has reached the server, so that the count below starts from a
        // known value of one.
        QVERIFY(QTest::qWaitFor([&] { return posts(QStringLiteral("get_lead.php")) == 1; }, 10000));
        // Taps that reach the screen under the modal popup (an assistive tool's press) start nothing.
        screen->uploadButton->click();
        // The handlers are called directly because the modal popup covers the screen and a
        // simulated mouse tap would not get to them.
        screen->uploadAllHandler();
        screen->deleteButtonHandler();
        flush();
        QVERIFY(!screen->callout);
        // A second upload would need some time for its request to arrive, so the count is checked
        // after a wait.
        QTest::qWait(300);
        QCOMPARE(posts(QStringLiteral("get_lead.php")), 1);
        QCOMPARE(m.leads->size(), 2);
        // The wait runs on the event loop: the status popup shows the progress and the screen still draws.
        QVERIFY(sc.popup()->isShown());
        QCOMPARE(sc.popup()->headline(), m.text(QStringLiteral("uploading")));
        QVERIFY(sc.popup()->isSpinnerVisible());
        QVERIFY(!screen->grab().isNull());
        QVERIFY(server.clearFault(QStringLiteral("get_lead.php")));
        QVERIFY(waitEnd());
        QCOMPARE(indexOf(second), -1);
        QCOMPARE(indexOf(first), 0);
        // The request that hung is the one that completed the upload; it was not sent a second
        // time.
        QCOMPARE(posts(QStringLiteral("get_lead.php")), 1);
        QVERIFY(TestEnv::logText().contains(QStringLiteral("an upload is under way")));
    }

    // Expected state of the three lead buttons for each status, and the text key of the status
    // label. An empty key stands for an empty label.
    void enableRules_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("statusKey");
        QTest::newRow("incomplete") << QStringLiteral("incomplete") << false << true << true
                                    << QStringLiteral("statusIncomplete");
        QTest::newRow("local") << QStringLiteral("local") << true << true << true
                               << QStringLiteral("statusValidated");
        // A lead in this state can still be uploaded but no longer edited, and it shares its
        // status text with local.
        QTest::newRow("xmlverified") << QStringLiteral("xmlverified") << true << false << true
                                     << QStringLiteral("statusValidated");
        QTest::newRow("verified") << QStringLiteral("verified") << false << false << true
                                  << QStringLiteral("statusVerified");
        // An unknown or empty status blocks nothing: all three buttons are on and the status label
        // is empty, without the placeholder.
        QTest::newRow("unknown") << QStringLiteral("archived") << true << true << true << QString();
        QTest::newRow("empty") << QString() << true << true << true << QString();
    }
    void enableRules()
    {
        QFETCH(QString, status);
        QFETCH(bool, upload);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        QFETCH(QString, statusKey);
        // The texts become their own keys in brackets, so the label reads [statusVerified] for
        // statusVerified. The check then depends on the key and not on a translation.
        m.local =
            TestEnv::keyLocalization({QStringLiteral("statusIncomplete"), QStringLiteral("statusValidated"),
                                      QStringLiteral("statusVerified")});
        // The row before carries a status text of its own, which must not stay on show.
        addLead(QStringLiteral("Ada"), false, QStringLiteral("incomplete"));
        addLead(QStringLiteral("Bob"), false, QStringLiteral("local"));
        // The status is written here and not passed to addLead, which would take an empty one as
        // "leave as it is".
        LeadReference ref = m.leads->at(1);
        ref.status = status;
        m.leads->replace(1, ref);
        for (Device device : {Device::Tablet, Device::Phone}) {
            OverviewBase *screen = show(device);
            tapRow(screen, 0);
            // This lead was already selected when the screen came up; passing through row 0 makes
            // this tap a real change.
            tapRow(screen, 1);
            QCOMPARE(m.leadSelected(), 1);
            const QList<QPair<Button *, bool>> expected{
                {screen->uploadButton, upload}, {screen->editButton, edit}, {screen->deleteButton, remove}};
            for (const auto &[button, on] : expected) {
                QCOMPARE(button->isEnabled(), on);
                QCOMPARE(Kit::alpha(button), on ? 1.0 : OverviewBase::OFF_ALPHA);
            }
            QVERIFY(screen->optionsButton->isEnabled());
            // Only the tablet screen has the labels with the lead's details, so the cast also
            // picks the device.
            if (auto *tablet = qobject_cast<Overview *>(screen)) {
                const QString shown = tablet->leadStatus->valueLabel()->text();
                QCOMPARE(shown, statusKey.isEmpty() ? QString() : QStringLiteral("[%1]").arg(statusKey));
                QCOMPARE(tablet->leadName->valueLabel()->text(), QStringLiteral("Lead 2"));
            }
        }
        // Puts the normal texts back in place of the keys.
        m.writeDefaultLocalization();
    }

    void noSelection_allLeadButtonsOffAndDashes()
    {
        Overview *screen = showTablet();
        QCOMPARE(screen->list->itemCount(), 0);
        for (Button *b : {screen->uploadButton, screen->editButton, screen->deleteButton}) {
            QVERIFY(!b->isEnabled());
            QCOMPARE(Kit::alpha(b), OverviewBase::OFF_ALPHA);
        }
        for (FieldLabel *l : {screen->leadName, screen->leadDate, screen->leadID, screen->leadSheet,
                              screen->leadUser, screen->leadStatus})
            QCOMPARE(l->valueLabel()->text(), FieldLabel::EMPTY_VALUE);
        QVERIFY(screen->fieldLabels().isEmpty());
        // Options and new lead still work.
        tap(screen->newButton);
        // The new lead is selected at once and fills the labels. Sheet and user come from what
        // init has set.
        QCOMPARE(m.leads->size(), 1);
        QCOMPARE(screen->list->selectedIndex(), 0);
        QCOMPARE(screen->leadName->valueLabel()->text(), QStringLiteral("Lead 1"));
        QCOMPARE(screen->leadSheet->valueLabel()->text(), QStringLiteral("Fair"));
        QCOMPARE(screen->leadUser->valueLabel()->text(), QStringLiteral("anna"));
    }

    void rowWithMissingFile_clearsSelection()
    {
        addLead(QStringLiteral("Ada"));
        const QString missing = addLead(QStringLiteral("Bob"));
        // Makes the lead with a file the selected one, so that the screen starts with filled
        // labels and the tap has something to clear.
        storage().loadLead(0);
        QVERIFY(QFile::remove(leadPath(missing)));
        Overview *screen = showTablet();
        QCOMPARE(screen->leadName->valueLabel()->text(), QStringLiteral("Lead 1"));
        tapRow(screen, 1);
        // The failed load does not fall back to the lead selected before; selection, labels and
        // buttons all go to the empty state.
        QCOMPARE(m.leadSelected(), -1);
        QCOMPARE(screen->list->selectedIndex(), -1);
        QCOMPARE(screen->leadName->valueLabel()->text(), FieldLabel::EMPTY_VALUE);
        QVERIFY(!screen->deleteButton->isEnabled());
    }

    void newLead_secondTapWithinOneSecondIgnored_data()
    {
        QTest::addColumn<Device>("device");
        QTest::newRow("tablet") << Device::Tablet;
        QTest::newRow("phone") << Device::Phone;
    }
    void newLead_secondTapWithinOneSecondIgnored()
    {
        QFETCH(Device, device);
        OverviewBase *screen = show(device);
        // On the phone the new button does not exist until the options callout is open.
        if (device == Device::Phone)
            tap(screen->optionsButton);
        QVERIFY(screen->newButton);
        tap(screen->newButton);
        tap(screen->newButton);
        QCOMPARE(m.leads->size(), 1);
        QCOMPARE(screen->list->selectedIndex(), 0);
        // The overview stays; on the phone the options callout stays open.
        QCOMPARE(nav->activeScreenID(), QStringLiteral("overview"));
        QCOMPARE(bool(screen->callout), device == Device::Phone);
        // A little longer than the one second during which a further tap is ignored, so the next
        // tap counts again.
        QTest::qWait(1100);
        tap(screen->newButton);
        QCOMPARE(m.leads->size(), 2);
        QCOMPARE(screen->list->selectedIndex(), 1);
    }

    void newLead_whileDisasterStruck_createsNothing()
    {
        m.disasterStruck = true;
        Overview *screen = showTablet();
        tap(screen->newButton);
        QCOMPARE(m.leads->size(), 0);
        QCOMPARE(nav->activeScreenID(), QStringLiteral("overview"));
        // The recovery message is shown instead, each time.
        auto *message = topPopUp<ServicePopup>();
        QVERIFY(message);
        QCOMPARE(message->subline(), m.text(QStringLiteral("disasterMessage")));
        // The first message is closed and flushed away, so that the last check can find only a new
        // one.
        message->pressOk();
        flush();
        // Waits out the one second in which a repeated tap is ignored. Otherwise the second tap
        // would prove nothing about the recovery message.
        QTest::qWait(1100);
        tap(screen->newButton);
        QCOMPARE(m.leads->size(), 0);
        QVERIFY(topPopUp<ServicePopup>());
    }

    void edit_opensEditorOrNoEditWarning_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("editor");
        QTest::newRow("local opens the editor") << QStringLiteral("local") << true;
        QTest::newRow("incomplete opens the editor") << QStringLiteral("incomplete") << true;
        QTest::newRow("turned xmlverified warns") << QStringLiteral("xmlverified") << false;
    }
    // Both devices run in one pass, so the status is set back to local at the end of a round;
    // otherwise the next screen would start with its edit button off.
    void edit_opensEditorOrNoEditWarning()
    {
        QFETCH(QString, status);
        QFETCH(bool, editor);
        addLead(QStringLiteral("Ada"), false, QStringLiteral("local"));
        for (Device device : {Device::Tablet, Device::Phone}) {
            OverviewBase *screen = show(device);
            // The status changes while the overview is shown, without a notification: the edit button is
            // still on, and the tap tests the status again.
            (*m.leads)[0].status = status;
            QVERIFY(screen->editButton->isEnabled());
            tap(screen->editButton);
            flush();
            QCOMPARE(nav->activeScreenID(), editor ? QStringLiteral("editor") : QStringLiteral("overview"));
            QCOMPARE(topPopUp<NoEditPopup>() != nullptr, !editor);
            if (!editor) {
                // After the warning the button has caught up with the changed status and is off.
                QVERIFY(!screen->editButton->isEnabled());
                topPopUp<NoEditPopup>()->okHandler();
                flush();
            }
            (*m.leads)[0].status = QStringLiteral("local");
        }
    }

    void overviewFields_showValueOrBlank_data()
    {
        QTest::addColumn<QString>("fieldXml");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // The third option lists its languages in a different order than the first, so the text
        // must be chosen by language code and not by position.
        const QString options = QStringLiteral(
            "<options><option><lang lang=\"en-GB\" value=\"Choose\"/><lang lang=\"de-DE\" "
            "value=\"Wahl\"/></option>"
            "<option><lang lang=\"en-GB\" value=\"Red\"/></option>"
            "<option><lang lang=\"de-DE\" value=\"Grün\"/><lang lang=\"en-GB\" value=\"Green\"/></option>"
            "</options>");
        // Both placeholders are filled in one arg call, so a percent sign in the value is not
        // taken for a placeholder.
        auto dropdown = [&](const QString &value) {
            return QStringLiteral(
                       "<field><type>Dropdown</type><overview>1</overview>"
                       "<name><lang lang=\"en-GB\" value=\"Colour\"/></name><value>%1</value>%2</field>")
                .arg(value, options);
        };
        // The value is a position counted from zero: 0 is Choose, 1 is Red, 2 is Green. The field
        // name is shown in capitals, so Colour becomes COLOUR.
        QTest::newRow("dropdown 2 is the third option") << dropdown(QStringLiteral("2")) << "COLOUR"
                                                        << "Green";
        // The first option is the prompt to choose, so it counts as no choice and shows a single
        // blank.
        QTest::newRow("dropdown 0 is blank") << dropdown(QStringLiteral("0")) << "COLOUR"
                                             << " ";
        QTest::newRow("dropdown not a number is blank") << dropdown(QStringLiteral("x")) << "COLOUR"
                                                        << " ";
        // There are three options, 0 to 2, so 3 is the first position past the end.
        QTest::newRow("dropdown beyond the options is blank") << dropdown(QStringLiteral("3")) << "COLOUR"
                                                              << " ";
        QTest::newRow("text") << QStringLiteral(
                                     "<field><type>TextInput</type><overview>1</overview><name><lang "
                                     "lang=\"en-GB\" value=\"City\"/></name><value>Köln</value></field>")
                              << "CITY"
                              << "Köln";
        QTest::newRow("empty value is blank, not a dash")
            << QStringLiteral("<field><type>TextInput</type><overview>1</overview><name><lang lang=\"en-GB\" "
                              "value=\"City\"/></name><value/></field>")
            << "CITY"
            << " ";
        // Without a name in the current language the name label is empty, but the value is still
        // shown.
        QTest::newRow("no name in the language")
            << QStringLiteral(
                   "<field><type>ToggleSwitch</type><overview>1</overview><name><lang lang=\"de-DE\" "
                   "value=\"Ja\"/></name><value>true</value></field>")
            << ""
            << "true";
    }
    void overviewFields_showValueOrBlank()
    {
        QFETCH(QString, fieldXml);
        QFETCH(QString, name);
        QFETCH(QString, value);
        // The sheet has a second field with overview set to 0, so one label and not two shows that
        // the flag is respected.
        m.sheets->setItems({XmlElement::parse(
            QStringLiteral("<sheet><sheetName>S</sheetName><cat><page><group><col>%1"
                           "<field><type>TextInput</type><overview>0</overview><value>hidden</value></field>"
                           "</col></group></page></cat></sheet>")
                .arg(fieldXml))});
        // Called directly because addLead writes to a field that this sheet does not have.
        storage().createNewLead();
        Overview *screen = showTablet();
        const QList<FieldLabel *> labels = screen->fieldLabels();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->nameLabel()->text(), name);
        QCOMPARE(labels.first()->valueLabel()->text(), value);
        QCOMPARE(labels.first()->valueStyle(), Theme::FIELD_LABEL_VALUE);
    }

    void thumbnails_onlyExistingCardFiles()
    {
        // Only c1 and c5 may give a thumbnail. c2 names no file, the file of c3 does not exist, c4
        // points out of the images folder, and f1 is not a card although its file exists.
        m.sheets->setItems({XmlElement::parse(QByteArray(
            "<sheet><sheetName>S</sheetName><cat><page><group><col>"
            "<field><id>c1</id><type>card</type><thumbFileName>a.png</thumbFileName></field>"
            "<field><id>c2</id><type>card</type><thumbFileName/></field>"
            "<field><id>c3</id><type>card</type><thumbFileName>gone.png</thumbFileName></field>"
            "<field><id>c4</id><type>card</type><thumbFileName>../outside.png</thumbFileName></field>"
            "<field><id>f1</id><type>foto</type><thumbFileName>b.png</thumbFileName></field>"
            "<field><id>c5</id><type>card</type><thumbFileName>b.png</thumbFileName></field>"
            "</col></group></page></cat></sheet>"))});
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (const char *name : {"a.png", "b.png"})
            QVERIFY(picture.save(QDir(m.imageDirectory).filePath(QLatin1String(name))));
        // The file for c4 really exists, so it must be left out because of where it lies and not
        // because it is missing.
        QVERIFY(picture.save(QDir(m.imageDirectory).filePath(QStringLiteral("../outside.png"))));
        storage().createNewLead();
        Overview *screen = showTablet();
        QList<ImageLoader *> thumbs = screen->thumbnails();
        QCOMPARE(thumbs.size(), 2);
        QCOMPARE(thumbs.at(0)->sourceUrl().fileName(), QStringLiteral("a.png"));
        QCOMPARE(thumbs.at(1)->sourceUrl().fileName(), QStringLiteral("b.png"));
        // A lead without cards leaves the column empty.
        m.sheets->setItems({XmlElement::parse(QByteArray(SHEET))});
        // The new lead is made from the sheet set just above, whose card field has no thumbnail.
        tap(screen->newButton);
        QVERIFY(screen->thumbnails().isEmpty());
        // This file lies outside the images folder and is removed by the test that made it.
        QFile::remove(QDir(m.imageDirectory).filePath(QStringLiteral("../outside.png")));
    }

    void layout_tabletThirdsAndPhoneFullWidth()
    {
        addLead(QStringLiteral("Ada"));
        const double s = m.SCALE;
        Overview *tablet = showTablet();
        const int w = tablet->width();
        // The list takes 33 percent of the width, rounded. A width of 1024 gives 337.92, so 338
        // for the list and 686 for the content.
        const int listWidth = qRound(w * 0.33);
        // QRect::bottom is the last row inside the rectangle, one less than top plus height, hence
        // the added one.
        const int headerBottom = tablet->listHeader->geometry().bottom() + 1;
        QCOMPARE(tablet->listHeader->geometry(), QRect(0, 0, listWidth, headerBottom));
        QCOMPARE(tablet->list->geometry(),
                 QRect(0, headerBottom, listWidth, tablet->height() - headerBottom));
        QCOMPARE(tablet->contentHeader->geometry(), QRect(listWidth, 0, w - listWidth, headerBottom));
        QCOMPARE(tablet->content->geometry(),
                 QRect(listWidth, headerBottom, w - listWidth, tablet->height() - headerBottom));
        // The border starts at the same x as the content panel, so it lies over the panel's left
        // edge and takes no width from either side.
        QCOMPARE(tablet->listBorder->geometry(),
                 QRect(listWidth, headerBottom, qRound(2 * s), tablet->height() - headerBottom));
        QCOMPARE(tablet->listBorder->color(), m.theme->COLOR_OVERVIEW_LIST_BORDER);
        QVERIFY(tablet->listHeader->title().isEmpty());
        QCOMPARE(tablet->listHeader->rightItems(),
                 (QList<QWidget *>{tablet->optionsButton, tablet->newButton}));
        QCOMPARE(tablet->contentHeader->rightItems(),
                 (QList<QWidget *>{tablet->editButton, tablet->uploadButton, tablet->deleteButton}));
        // Two columns per row inside the panel's padding, 32 x SCALE apart.
        const QRect c1 = tablet->col1->geometry();
        const QRect c2 = tablet->col2->geometry();
        QCOMPARE(tablet->row1->geometry().left(), qRound(64 * s));
        // QRect::right is the last column inside, so one more is taken off to get the gap. One
        // pixel of tolerance allows for rounding, here and for the widths below.
        QVERIFY(qAbs(c2.left() - c1.right() - 1 - 32 * s) <= 1);
        QVERIFY(qAbs(c1.width() - c2.width()) <= 1);
        // The padding of 64 on both sides makes 128 times the scale.
        QVERIFY(qAbs(tablet->row1->width() - (w - listWidth - 128 * s)) <= 1);

        // This clears the navigator, so the tablet pointer is not used from here on.
        OverviewBase *phone = show(Device::Phone);
        QCOMPARE(phone->listHeader->geometry().width(), phone->width());
        QCOMPARE(phone->list->geometry(), QRect(0, phone->listHeader->height(), phone->width(),
                                                phone->height() - phone->listHeader->height()));
        QCOMPARE(phone->listHeader->leftItems(), QList<QWidget *>{phone->optionsButton});
        QCOMPARE(phone->listHeader->rightItems(),
                 (QList<QWidget *>{phone->deleteButton, phone->editButton, phone->uploadButton}));
        // The new button is created with the options callout, which is not open here.
        QVERIFY(!phone->newButton);
    }

    void accessibility_rowsAreListItemsNamedByTheirLines()
    {
        // The first lead gets two overview lines of its own. The second has none, and its row is
        // expected to be named by its number and its id instead.
        addLead(QStringLiteral("Ada"));
        LeadReference ref = m.leads->at(0);
        ref.overviewLine1 = QStringLiteral("Ada Lovelace");
        ref.overviewLine2 = QStringLiteral("Analytical Engines Ltd");
        m.leads->replace(0, ref);
        addLead(QStringLiteral("Bob"));
        for (Device device : {Device::Tablet, Device::Phone}) {
            OverviewBase *screen = show(device);
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(screen->list);
            QVERIFY(list);
            QCOMPARE(list->role(), QAccessible::List);
            const QList<QPair<int, QStringList>> rows{
                {0, {QStringLiteral("Ada Lovelace"), QStringLiteral("Analytical Engines Ltd")}},
                {1, {QStringLiteral("Lead 2"), QStringLiteral("ID: ") + m.leads->at(1).id}}};
            for (const auto &[index, lines] : rows) {
                QAccessibleInterface *row =
                    QAccessible::queryAccessibleInterface(screen->list->itemRendererAt(index));
                QVERIFY(row);
                QCOMPARE(row->role(), QAccessible::ListItem);
                for (const QString &line : lines)
                    QVERIFY2(row->text(QAccessible::Name).contains(line),
                             qPrintable(row->text(QAccessible::Name)));
            }
            // Opened before the buttons are collected, because the upload all button, and on the
            // phone also the new button, are in the callout.
            tap(screen->optionsButton);
            const QList<Button *> buttons{screen->optionsButton, screen->editButton,
                                          screen->uploadButton,  screen->deleteButton,
                                          screen->newButton,     screen->uploadAllButton()};
            for (Button *b : buttons) {
                QVERIFY(b);
                QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
                QCOMPARE(a->role(), QAccessible::Button);
                QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(b->objectName()));
            }
            // Phone header buttons show no label but keep their names.
            if (device == Device::Phone)
                QVERIFY(screen->uploadButton->label().isEmpty());
            // The spoken name is the same on both devices, although the phone shows no label.
            QCOMPARE(QAccessible::queryAccessibleInterface(screen->uploadButton)->text(QAccessible::Name),
                     m.text(QStringLiteral("upload")));
        }
    }
};

// Provides main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestOverview)
#include "tst_overview.moc"
