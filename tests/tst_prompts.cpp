/*
 * Drives the application's prompts with clicks and key strokes and checks what they show, when
 * their confirm button is enabled and what a choice does. A test sets passwords or codes in the
 * Model and DeploymentSettings singletons, builds a prompt, calls ensureInitialized() and then
 * works its controls. Some prompts go through PopUpManager, so that opening, closing and deletion
 * can be observed; others live on the stack or in a unique_ptr. The singletons and the pop-up list
 * outlive a single test, so init() resets the passwords and flags before every data row and
 * cleanup() closes what is still open.
 */
#include "Model.h"
#include "Theme.h"
#include "components/popups/BackupPassPopup.h"
#include "components/popups/CustomerModeDeleteLeadPopup.h"
#include "components/popups/DeleteLeadPassPopup.h"
#include "components/popups/DeletePassPopup.h"
#include "components/popups/ExitCustomerModePopup.h"
#include "components/popups/NoEditPopup.h"
#include "components/popups/NoLeadPopup.h"
#include "components/popups/UploadPassPopup.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/PopUpManager.h"
#include "kit/TextInput.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "support/TestEnv.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// The three values differ from one another and are mixed case, so a changed case makes a near miss
// ("secret-7x") and a search of the log for one of them cannot hit another.
const QString SECRET = QStringLiteral("Secret-7x");
const QString MASTER = QStringLiteral("Master-9q");
const QString CODE = QStringLiteral("Backup-4k");

// Carries out pending deleteLater() calls. processEvents() alone can leave deferred deletions
// queued when no event loop is running around it, so they are sent explicitly first. Tests call
// this before checking that a QPointer has become null.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Stands in for the inactivity timer: the signal the delete-or-keep prompt listens to.
class FakeTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // receivers() is protected in QObject, hence this wrapper. The signature is written in Qt's
    // normalized form, without const and reference, although the signal takes a const reference.
    int listeners() { return receivers(SIGNAL(timerControllerEvent(TimerControllerEvent))); }
    // Direct connections run inside this call, so a test can check the outcome on the next line
    // without turning the event loop.
    void fire(const QString &type) { emit timerControllerEvent(TimerControllerEvent{type}); }
signals:
    void timerControllerEvent(const TimerControllerEvent &event);
};

// Types `text` into the input as a user would; an empty text is typed as one character and erased, so the
// input has changed and is empty.
void typeInto(TextInput *input, const QString &text)
{
    // The keys go to the inner line edit rather than through setText(), so the prompt sees one
    // change per character, just as with a real keyboard.
    QLineEdit *editor = input->editor();
    editor->setFocus();
    // Without the detour over "x" an empty text would cause no change at all, and the confirm
    // button would merely keep its initial state instead of being checked against an empty input.
    if (text.isEmpty()) {
        QTest::keyClicks(editor, QStringLiteral("x"));
        QTest::keyClick(editor, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(editor, text);
    }
}

// The states a stored password can be in. Empty and Unset are kept apart because the customer mode
// guard treats them differently: an empty input opens the first and not the second.
enum class Configured
{
    Set,
    Empty,
    Unreadable,
    Unset
};

// Turns a state into the text put into the Model. Unset gives a null QString, which operator==
// treats as equal to an empty one, so code has to look at isNull() to tell the two apart.
// Unreadable gives the Model's own marker for a secret that could not be read.
QString storedValue(Configured c)
{
    switch (c) {
    case Configured::Set:
        return SECRET;
    case Configured::Empty:
        return QStringLiteral("");
    case Configured::Unreadable:
        return Model::UNREADABLE_SECRET;
    case Configured::Unset:
        return QString();
    }
    // Reached just for a value outside the enumeration; the switch has no default, so a compiler
    // can still warn when a new state is not handled.
    return QString();
}
} // namespace

// Lets the enum travel through addColumn and QFETCH. The macro specializes a Qt template, so it
// has to stand outside the unnamed namespace and ahead of the data functions that use the type.
Q_DECLARE_METATYPE(Configured)

class TestPrompts : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once, before the first test.
    void initTestCase()
    {
        // Isolation comes before the first use of the Model, so that init() and initFolders()
        // already run in the test environment.
        TestEnv::isolate();
        initEmbeddedResources();
        Model &model = Model::getInstance();
        model.init();
        model.initFolders();
        Runtime::getInstance().setStageSize(QSize(2048, 1536));
        Runtime::getInstance().setScreenDpi(264);
        model.isPhone = false;
        // The Model gets a raw pointer while m_theme keeps ownership, so the Theme has to live
        // until cleanupTestCase() has taken the pointer back.
        m_theme = std::make_unique<Theme>(true);
        model.theme = m_theme.get();
        // The visible window that serves as root for the pop-ups and as parent in the
        // accessibility test. It too stays owned here; PopUpManager is given a raw pointer.
        m_stage = std::make_unique<QWidget>();
        m_stage->resize(1200, 900);
        m_stage->show();
        PopUpManager::setRoot(m_stage.get());
    }

    // Runs before every data row, not just once per test function, so a password set by one row
    // cannot decide the outcome of the next.
    void init()
    {
        Model &m = Model::getInstance();
        // A key listed here shows up as its own name in brackets, as in "[warning]", so the
        // expected texts prove which key a prompt looks up and do not depend on any translation. A
        // new key used by a prompt has to be added to this list.
        m.local = TestEnv::keyLocalization(
            {QStringLiteral("warning"), QStringLiteral("noLeadWarning1"), QStringLiteral("noLeadWarning2"),
             QStringLiteral("newLead"), QStringLiteral("overview"), QStringLiteral("noEditWarning"),
             QStringLiteral("ok"), QStringLiteral("deleteLeadWarningHeadline"),
             QStringLiteral("deleteLeadWarningSubline"), QStringLiteral("deleteLeadWarningDeleteDataButton"),
             QStringLiteral("deleteLeadWarningKeepDataButton"), QStringLiteral("uploadWarning"),
             QStringLiteral("deleteWarning"), QStringLiteral("deleteLeadWarning"), QStringLiteral("password"),
             QStringLiteral("deleteAll"), QStringLiteral("delet"), QStringLiteral("cancel"),
             QStringLiteral("upload")});
        m.uploadPass.clear();
        m.deletePass.clear();
        m.deleteLeadPass.clear();
        // A null string, the same state as Configured::Unset: the customer mode password counts as
        // never configured until a test sets it.
        m.customerModePassword = QString();
        m.customerMode = false;
        DeploymentSettings::getInstance().setMasterDeletePassword(QString());
        DeploymentSettings::getInstance().setSupportBackupCode(QString());
        // The log checks look at everything logged since this point, so entries from an earlier
        // row must be gone.
        TestEnv::clearLog();
    }

    // Also runs after a failed check. QCOMPARE and QVERIFY leave the test function at once, which
    // can leave prompts open that would falsify popUpCount() in the next row.
    void cleanup()
    {
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        // The removed prompts may still be waiting for deletion; they are destroyed here so that
        // none of them is alive when the next row starts.
        flushDeletes();
        // Undoes the bracketed texts from init() and the empty localization that one row of
        // promptTexts() puts in.
        Model::getInstance().writeDefaultLocalization();
    }

    void cleanupTestCase()
    {
        // The pointer is cleared before the Theme is destroyed, so the Model never holds a
        // dangling one.
        Model::getInstance().theme = nullptr;
        m_theme.reset();
        m_stage.reset();
    }

    // Each prompt's buttons, pressed as a user would: which callback runs, with what, and that the prompt
    // is gone afterwards.
    void promptChoice_data()
    {
        // The column calledBack holds the expected callbacks joined by commas. An empty text means
        // that the prompt closes without calling back, and the special value "open" means that it
        // must stay open.
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("calledBack");
        QTest::newRow("noLead newLead starts a lead") << "noLead"
                                                      << "newLead"
                                                      << "newLead";
        QTest::newRow("noLead overview goes to the overview") << "noLead"
                                                              << "overview"
                                                              << "overview";
        QTest::newRow("noEdit ok only closes") << "noEdit"
                                               << "ok"
                                               << "";
        // The callback records "delete:" plus the screen name it receives, so "delete:home" proves
        // that the name given to the constructor is handed through.
        QTest::newRow("customer delete calls back with the screen") << "customer"
                                                                    << "delete"
                                                                    << "delete:home";
        QTest::newRow("customer keep leaves the lead alone") << "customer"
                                                             << "keep"
                                                             << "";
        QTest::newRow("customer inactivity closes without callback") << "customer"
                                                                     << "inactivity"
                                                                     << "";
        QTest::newRow("customer other timer event changes nothing") << "customer"
                                                                    << "otherEvent"
                                                                    << "open";
    }
    // Opens the prompt named by the row, makes the choice and then follows the closing step by
    // step: callback, removal from the manager, disconnection from the timer and finally
    // destruction.
    void promptChoice()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, choice);
        QFETCH(QString, calledBack);
        QStringList calls;
        FakeTimer timer;
        // Becomes null by itself once the card is destroyed, which is how the end of the test
        // detects the deletion.
        QPointer<PromptCard> card;
        if (prompt == QLatin1String("noLead")) {
            card = new NoLeadPopup([&] { calls << QStringLiteral("newLead"); },
                                   [&] { calls << QStringLiteral("overview"); });
        } else if (prompt == QLatin1String("noEdit")) {
            card = new NoEditPopup;
        } else {
            card = new CustomerModeDeleteLeadPopup(
                [&](const QString &screen) { calls << QStringLiteral("delete:") + screen; },
                QStringLiteral("home"), &timer);
        }
        PopUpManager::addPopUp(card, true, true);
        card->ensureInitialized();
        // Ties the flags passed to addPopUp() to their effect: the prompt has to block what lies
        // beneath it.
        QVERIFY(PopUpManager::isModalPopUp(card));
        // The customer prompt must connect to the timer exactly once; a second connection would
        // let one inactivity event be handled twice.
        if (prompt == QLatin1String("customer"))
            QCOMPARE(timer.listeners(), 1);

        // The static casts rely on the data rows pairing a choice with the prompt that offers it.
        // A row such as "noEdit" with "overview" would cast to the wrong class, which is undefined
        // behaviour. A choice not named in this chain fires an unrelated timer event.
        if (choice == QLatin1String("newLead"))
            static_cast<NoLeadPopup *>(card.data())->newLeadButton()->click();
        else if (choice == QLatin1String("overview"))
            static_cast<NoLeadPopup *>(card.data())->overviewButton()->click();
        else if (choice == QLatin1String("ok"))
            static_cast<NoEditPopup *>(card.data())->okButton()->click();
        else if (choice == QLatin1String("delete"))
            static_cast<CustomerModeDeleteLeadPopup *>(card.data())->deleteButton()->click();
        else if (choice == QLatin1String("keep"))
            static_cast<CustomerModeDeleteLeadPopup *>(card.data())->keepButton()->click();
        else if (choice == QLatin1String("inactivity"))
            timer.fire(TimerControllerEvent::INACTIVITY);
        else
            timer.fire(QStringLiteral("SOMETHING_ELSE"));

        // The one row in which the prompt survives: an event of another type must neither call
        // back nor close it, and must leave it connected for a later inactivity event.
        if (calledBack == QLatin1String("open")) {
            QVERIFY(calls.isEmpty());
            QVERIFY(PopUpManager::isPopUp(card));
            QCOMPARE(timer.listeners(), 1);
            return;
        }
        // Joining the list also catches repeats: two callbacks would give "newLead,newLead" and
        // not match "newLead".
        QCOMPARE(calls.join(QLatin1Char(',')), calledBack);
        QVERIFY(!PopUpManager::isPopUp(card));
        QCOMPARE(PopUpManager::popUpCount(), 0);
        // Checked before the deferred deletions are carried out, so the disconnection has to come
        // with the closing and cannot wait for a later turn of the event loop.
        QCOMPARE(timer.listeners(), 0);
        flushDeletes();
        QVERIFY(card.isNull());
        // A closed prompt hears nothing more: a late inactivity notification calls nothing back.
        timer.fire(TimerControllerEvent::INACTIVITY);
        QCOMPARE(calls.join(QLatin1Char(',')), calledBack);
    }

    // A second press on a closing prompt (a double tap) must not call back twice.
    void promptChoice_doubleTapCallsBackOnce()
    {
        // The handler is called directly, twice and without an event loop turn between. This needs
        // the prompt to outlive the first call, so closing may schedule its deletion but must not
        // delete it on the spot.
        int newLeads = 0;
        auto *p = new NoLeadPopup([&] { ++newLeads; }, [] {});
        PopUpManager::addPopUp(p);
        p->ensureInitialized();
        p->newLeadHandler();
        p->newLeadHandler();
        QCOMPARE(newLeads, 1);
    }

    void promptTexts_data()
    {
        // The expected button labels are in child order, so a row fixes the order of the buttons
        // as well as their texts.
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("noLead") << "noLead"
                                << "[warning]:"
                                << "[noLeadWarning1]\n\n[noLeadWarning2]"
                                << QStringList{"[newLead]", "[overview]"};
        QTest::newRow("noEdit") << "noEdit"
                                << "[warning]:"
                                << "[noEditWarning]" << QStringList{"[ok]"};
        QTest::newRow("customer headline has no colon")
            << "customer"
            << "[deleteLeadWarningHeadline]"
            << "[deleteLeadWarningSubline]"
            << QStringList{"[deleteLeadWarningDeleteDataButton]", "[deleteLeadWarningKeepDataButton]"};
        // With no localization entries the looked-up texts are empty. The headline is then nothing
        // plus its fixed colon, and the prompt must still build with an unlabelled button.
        QTest::newRow("missing keys leave a bare colon") << "noEditBare"
                                                         << ":"
                                                         << "" << QStringList{""};
    }
    // These cards are never given to PopUpManager; the unique_ptr owns and destroys them.
    void promptTexts()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, headline);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        // Replaced before the card is built, so that all of its texts are looked up in the empty
        // set. The prefix test further down then sends "noEditBare" to the same class as "noEdit".
        if (prompt == QLatin1String("noEditBare"))
            Model::getInstance().local = XmlElement::parse(QStringLiteral("<localization/>"));
        std::unique_ptr<PromptCard> card;
        if (prompt == QLatin1String("noLead"))
            card = std::make_unique<NoLeadPopup>([] {}, [] {});
        else if (prompt.startsWith(QLatin1String("noEdit")))
            card = std::make_unique<NoEditPopup>();
        else
            card =
                std::make_unique<CustomerModeDeleteLeadPopup>([](const QString &) {}, QStringLiteral("home"));
        card->ensureInitialized();
        QCOMPARE(card->headlineLabel()->text(), headline);
        QCOMPARE(card->textLabel()->text(), text);
        // findChildren() follows the child order, normally the order of creation, so creating the
        // buttons the other way round would fail here.
        QStringList labels;
        for (Button *b : card->findChildren<Button *>())
            labels << b->label();
        QCOMPARE(labels, buttons);
        // The card is 640 design units wide and as high as what it holds.
        QCOMPARE(card->width(), int(640 * Model::getInstance().SCALE));
        const Button *last = card->findChildren<Button *>().constLast();
        // QRect::bottom() is top + height - 1, hence the + 1: a button at y 300 with height 50 has
        // bottom 349 and ends at 350. Half a grid unit below that is the margin the card must keep
        // under its last button.
        QCOMPARE(card->height(), last->geometry().bottom() + 1 + Model::getInstance().GRID_UNIT / 2);
    }

    // Who asks and what opens: (configured value) x (typed) for each guard. `asks` is the opener's
    // decision; `enabled` is the confirm button after typing; `ran` whether confirming ran the action.
    void passwordGuard_data()
    {
        // Four guards times three typed texts times three stored states give 36 rows, and the
        // three rows at the end make 39.
        QTest::addColumn<QString>("guard");
        QTest::addColumn<Configured>("configured");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("enabled");

        // The wrong text differs from the right one in the case of its first letter alone, so a
        // comparison that ignores case would fail these rows.
        const QList<QPair<QString, QString>> typedCases{
            {QStringLiteral("right"), SECRET},
            {QStringLiteral("wrong"), QStringLiteral("secret-7x")},
            {QStringLiteral("empty"), QString()}};
        for (const QString &guard : {QStringLiteral("upload"), QStringLiteral("deleteLead"),
                                     QStringLiteral("deleteAll"), QStringLiteral("exitCustomerMode")}) {
            // The customer mode prompt has no isRequired() call in the test, so it counts as
            // asking in every state, even with an empty password.
            const bool alwaysAsks = guard == QLatin1String("exitCustomerMode");
            for (const auto &[typedName, typed] : typedCases) {
                // For example, "upload set, typed wrong" expects asks = true and enabled = false:
                // the prompt is required but "secret-7x" does not open it.
                QTest::addRow("%s set, typed %s", qPrintable(guard), qPrintable(typedName))
                    << guard << Configured::Set << typed << true << (typedName == QLatin1String("right"));
                // With nothing configured the guard asks for nothing; a prompt shown anyway opens only for
                // the configured (empty) text itself.
                QTest::addRow("%s empty, typed %s", qPrintable(guard), qPrintable(typedName))
                    << guard << Configured::Empty << typed << alwaysAsks
                    << (typedName == QLatin1String("empty"));
                // A secret that cannot be read must keep the guard closed: it still asks, and
                // neither the right text nor an empty input gets through. Treating it like an
                // empty password would drop the protection.
                QTest::addRow("%s unreadable accepts nothing, typed %s", qPrintable(guard),
                              qPrintable(typedName))
                    << guard << Configured::Unreadable << typed << true << false;
            }
        }
        // A null customer mode password is not the same as an empty one: here even the empty input
        // is refused, whereas the "empty" rows above accept it.
        for (const auto &[typedName, typed] : typedCases)
            QTest::addRow("exitCustomerMode never configured accepts nothing, typed %s",
                          qPrintable(typedName))
                << QStringLiteral("exitCustomerMode") << Configured::Unset << typed << true << false;
    }
    // Runs one row through the whole path: decide whether to ask, open, type, confirm, then
    // compare the effect. Each guard leaves its own trace, a counter or a change in the Model,
    // because the prompts act in different ways.
    void passwordGuard()
    {
        QFETCH(QString, guard);
        QFETCH(Configured, configured);
        QFETCH(QString, typed);
        QFETCH(bool, asks);
        QFETCH(bool, enabled);
        Model &m = Model::getInstance();
        const QString stored = storedValue(configured);

        int uploads = 0, clears = 0, stops = 0, refreshes = 0;
        PasswordPopup *popup = nullptr;
        // Keeps its initial value in the customer mode branch, which matches the asks column for
        // that guard.
        bool required = true;
        if (guard == QLatin1String("upload")) {
            m.uploadPass = stored;
            required = UploadPassPopup::isRequired();
            popup = new UploadPassPopup([&] { ++uploads; }, QStringLiteral("[upload]"));
        } else if (guard == QLatin1String("deleteLead")) {
            m.deleteLeadPass = stored;
            required = DeleteLeadPassPopup::isRequired();
            // This guard takes no callback in the test, so its effect is read from the Model: one
            // selected lead is set up, and confirming has to bring the list from 1 to 0.
            LeadReference ref;
            ref.id = QStringLiteral("L1");
            ref.name = QStringLiteral("Lead 1");
            m.leads->setItems({ref});
            m.setLeadSelected(0);
            popup = new DeleteLeadPassPopup;
        } else if (guard == QLatin1String("deleteAll")) {
            m.deletePass = stored;
            required = DeletePassPopup::isRequired();
            auto *p = new DeletePassPopup;
            // Set before the prompt can be confirmed, so a confirmed deletion is counted here
            // through the prompt's own hook.
            p->clearData = [&] { ++clears; };
            popup = p;
        } else {
            m.customerModePassword = stored;
            m.customerMode = true;
            auto *p = new ExitCustomerModePopup;
            p->stopTimer = [&] { ++stops; };
            p->screenRefresh = [&] { ++refreshes; };
            popup = p;
        }
        QCOMPARE(required, asks);

        // The click below may lead to the prompt's destruction, and a plain pointer could not
        // tell.
        QPointer<PasswordPopup> guardPopup(popup);
        PopUpManager::addPopUp(popup, true, true);
        popup->ensureInitialized();
        // Before any input the button is off in every row, even where an empty password is stored
        // and the empty field would already match. It takes a change of the input to switch it on.
        QVERIFY(!popup->doitButton()->isEnabled());
        QCOMPARE(Kit::alpha(popup->doitButton()), 0.5);
        typeInto(popup->passwordInput(), typed);
        QCOMPARE(popup->doitButton()->isEnabled(), enabled);
        QCOMPARE(Kit::alpha(popup->doitButton()), enabled ? 1.0 : 0.5);

        // In the enabled rows the prompt may still be alive after the click, waiting for deletion,
        // and then the handler runs a second time. The expected counts of 1 therefore also require
        // that a repeated confirm does nothing.
        popup->doitButton()->click();
        // A disabled confirm cannot be forced through its handler either.
        if (guardPopup)
            guardPopup->doitHandler();
        QCOMPARE(PopUpManager::isPopUp(guardPopup), !enabled);
        // Leaving customer mode queues the screen refresh instead of calling it from the handler,
        // so the refresh count is right only after the event loop has turned.
        QCoreApplication::processEvents();
        if (guard == QLatin1String("upload"))
            QCOMPARE(uploads, enabled ? 1 : 0);
        else if (guard == QLatin1String("deleteLead"))
            QCOMPARE(m.leads->size(), enabled ? 0 : 1);
        else if (guard == QLatin1String("deleteAll"))
            QCOMPARE(clears, enabled ? 1 : 0);
        else {
            QCOMPARE(m.customerMode, !enabled);
            QCOMPARE(stops, enabled ? 1 : 0);
            QCOMPARE(refreshes, enabled ? 1 : 0);
        }
        // Nothing typed and nothing configured reaches the log.
        const QString log = TestEnv::logText();
        // Both the stored value and its near miss are searched for, because a rejected entry is
        // just as revealing in a log as the real password.
        QVERIFY(!log.contains(SECRET));
        QVERIFY(!log.contains(QStringLiteral("secret-7x")));
    }

    // The confirm button follows every keystroke: on with the last character of the value, off again with
    // one more; case and a trailing blank count.
    void passwordCheck_followsEveryKeystroke()
    {
        // The prompt lives on the stack and is never confirmed, so nothing tries to close or
        // delete it.
        Model::getInstance().uploadPass = SECRET;
        UploadPassPopup popup([] {}, QStringLiteral("[upload]"));
        popup.ensureInitialized();
        QLineEdit *editor = popup.passwordInput()->editor();
        // With "Secret-7x" this types the eight characters "Secret-7", which must not be enough;
        // the "x" that follows completes the value.
        QTest::keyClicks(editor, SECRET.left(SECRET.size() - 1));
        QVERIFY(!popup.doitButton()->isEnabled());
        QTest::keyClicks(editor, SECRET.right(1));
        QVERIFY(popup.doitButton()->isEnabled());
        // The trailing blank has to count as a difference, so the input must not be trimmed before
        // the comparison. Backspace brings the match back.
        QTest::keyClick(editor, Qt::Key_Space);
        QVERIFY(!popup.doitButton()->isEnabled());
        QTest::keyClick(editor, Qt::Key_Backspace);
        QVERIFY(popup.doitButton()->isEnabled());
        // A text set from code has to go through the same check as typed keys: "SECRET-7X"
        // switches the button off although it was on a moment before.
        popup.passwordInput()->setText(SECRET.toUpper());
        QVERIFY(!popup.doitButton()->isEnabled());
        // Wrong entries never clear the input and never lock it.
        QCOMPARE(popup.passwordInput()->text(), SECRET.toUpper());
        popup.passwordInput()->setText(SECRET);
        QVERIFY(popup.doitButton()->isEnabled());
    }

    // The configured value is read at every comparison and again at confirm.
    void doit_refusesWhenThePasswordChangedSinceTyping()
    {
        // The button is enabled against the old value, and changing the Model afterwards does not
        // touch the prompt. That leaves the confirm step as the place where the mismatch must be
        // noticed.
        Model::getInstance().uploadPass = SECRET;
        int uploads = 0;
        auto *popup = new UploadPassPopup([&] { ++uploads; }, QStringLiteral("[upload]"));
        PopUpManager::addPopUp(popup);
        popup->ensureInitialized();
        popup->passwordInput()->setText(SECRET);
        QVERIFY(popup->doitButton()->isEnabled());
        Model::getInstance().uploadPass = QStringLiteral("Other-1");
        popup->doitButton()->click();
        // A refusal keeps the prompt open and switches the button off. The typed text has not
        // changed in the meantime, so this has to come from the confirm step and not from an input
        // event.
        QCOMPARE(uploads, 0);
        QVERIFY(PopUpManager::isPopUp(popup));
        QVERIFY(!popup->doitButton()->isEnabled());
    }

    void deletePassMaster_data()
    {
        // The master password is a second key beside the stored one: either opens, each compared
        // exactly.
        QTest::addColumn<Configured>("deletePass");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("master opens beside the delete password")
            << Configured::Set << MASTER << MASTER << true;
        QTest::newRow("delete password still opens") << Configured::Set << MASTER << SECRET << true;
        // An unreadable stored password closes its own way in but must not block the master
        // password.
        QTest::newRow("master opens although the stored one is unreadable")
            << Configured::Unreadable << MASTER << MASTER << true;
        // An empty master means that there is no second key. If it were compared like a password,
        // an untouched deployment would let an empty input delete everything.
        QTest::newRow("empty master accepts an empty input nothing")
            << Configured::Set << QString() << QString() << false;
        QTest::newRow("empty master is no second key") << Configured::Set << QString() << MASTER << false;
        QTest::newRow("master differs in case") << Configured::Set << MASTER << MASTER.toLower() << false;
    }
    void deletePassMaster()
    {
        QFETCH(Configured, deletePass);
        QFETCH(QString, master);
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        // Both values are in place before the prompt is built, and the button state alone is
        // checked, so nothing is deleted here.
        Model::getInstance().deletePass = storedValue(deletePass);
        DeploymentSettings::getInstance().setMasterDeletePassword(master);
        DeletePassPopup popup;
        popup.ensureInitialized();
        typeInto(popup.passwordInput(), typed);
        QCOMPARE(popup.doitButton()->isEnabled(), enabled);
        QVERIFY(!TestEnv::logText().contains(MASTER));
    }

    // The master password belongs to the delete-all prompt only.
    void masterPassword_opensNoOtherGuard()
    {
        // Both guards have a password of their own, so they are properly closed and the master
        // text is simply a wrong entry for them. The same text enables the button in
        // deletePassMaster().
        Model &m = Model::getInstance();
        m.deleteLeadPass = SECRET;
        m.uploadPass = SECRET;
        DeploymentSettings::getInstance().setMasterDeletePassword(MASTER);
        DeleteLeadPassPopup deleteLead;
        UploadPassPopup upload([] {}, QStringLiteral("[upload]"));
        deleteLead.ensureInitialized();
        upload.ensureInitialized();
        typeInto(deleteLead.passwordInput(), MASTER);
        typeInto(upload.passwordInput(), MASTER);
        QVERIFY(!deleteLead.doitButton()->isEnabled());
        QVERIFY(!upload.doitButton()->isEnabled());
    }

    void backupCode_data()
    {
        // Unlike the upload and delete guards, which accept an empty input when an empty password
        // is stored, this prompt accepts nothing while no code is configured.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("right code") << CODE << CODE << true;
        // Differs from the right code in the case of the last letter alone.
        QTest::newRow("wrong code") << CODE << QStringLiteral("Backup-4K") << false;
        QTest::newRow("empty input") << CODE << QString() << false;
        QTest::newRow("no code configured, empty input") << QString() << QString() << false;
        QTest::newRow("no code configured, any input") << QString() << CODE << false;
    }
    void backupCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        DeploymentSettings::getInstance().setSupportBackupCode(code);
        // The address and the number end up at the bottom of the prompt's text, so they are set
        // before the prompt is built. init() does not reset them; every row sets them again.
        DeploymentSettings::getInstance().setSupportEmail(QStringLiteral("help@example.org"));
        DeploymentSettings::getInstance().setSupportTelephone(QStringLiteral("+49 30 1234"));
        BackupPassPopup popup;
        popup.ensureInitialized();
        // The expected texts carry no brackets: this prompt's wording is fixed and does not come
        // from the localization keys set up in init().
        QCOMPARE(popup.headlineLabel()->text(), QStringLiteral("Backup"));
        QCOMPARE(
            popup.textLabel()->text(),
            QStringLiteral("If you have a problem with Boothwise you can upload a full backup of your lead "
                           "data. \n\nPlease contact quintaro to receive\n your personal backup code: "
                           "\n\nhelp@example.org\n+49 30 1234"));
        QCOMPARE(popup.passwordInput()->prompt(), QStringLiteral("Backup code"));
        QCOMPARE(popup.doitButton()->label(), QStringLiteral("Backup"));
        QCOMPARE(popup.cancelButton()->label(), QStringLiteral("Cancel"));
        typeInto(popup.passwordInput(), typed);
        QCOMPARE(popup.doitButton()->isEnabled(), enabled);
        QVERIFY(!TestEnv::logText().contains(CODE));
    }

    // Cancel only closes: no upload, no deletion, customer mode stays on.
    void cancel_changesNothing_data()
    {
        QTest::addColumn<QString>("guard");
        QTest::newRow("upload") << "upload";
        QTest::newRow("deleteAll") << "deleteAll";
        QTest::newRow("exitCustomerMode") << "exitCustomerMode";
    }
    void cancel_changesNothing()
    {
        QFETCH(QString, guard);
        Model &m = Model::getInstance();
        // All guards share one password and the test enters it correctly, so confirming would
        // succeed in every row. That makes cancel the sole reason why nothing happens.
        m.uploadPass = m.deletePass = m.customerModePassword = SECRET;
        m.customerMode = true;
        // One counter serves every hook, since a cancelled prompt may not call a single one of
        // them.
        int actions = 0;
        PasswordPopup *popup = nullptr;
        if (guard == QLatin1String("upload")) {
            popup = new UploadPassPopup([&] { ++actions; }, QStringLiteral("[upload]"));
        } else if (guard == QLatin1String("deleteAll")) {
            auto *p = new DeletePassPopup;
            p->clearData = [&] { ++actions; };
            popup = p;
        } else {
            auto *p = new ExitCustomerModePopup;
            p->stopTimer = [&] { ++actions; };
            p->screenRefresh = [&] { ++actions; };
            popup = p;
        }
        QPointer<PasswordPopup> guarded(popup);
        PopUpManager::addPopUp(popup);
        popup->ensureInitialized();
        popup->passwordInput()->setText(SECRET);
        popup->cancelButton()->click();
        // An action that was wrongly queued rather than run at once gets its chance here; without
        // this turn the count of 0 would prove little.
        QCoreApplication::processEvents();
        QCOMPARE(actions, 0);
        QVERIFY(m.customerMode);
        QCOMPARE(PopUpManager::popUpCount(), 0);
        flushDeletes();
        QVERIFY(guarded.isNull());
    }

    // Leaving customer mode keeps the open lead, and the screens are rebuilt only after the handler.
    void exitCustomerMode_keepsLeadAndRefreshesAfterHandler()
    {
        // Uses a real lead and leaves stopTimer alone, so the prompt's built-in way of stopping
        // the timer is what runs.
        Model &m = Model::getInstance();
        m.customerModePassword = SECRET;
        m.customerMode = true;
        LeadReference ref;
        ref.id = QStringLiteral("L7");
        m.leads->setItems({ref});
        m.setLeadSelected(0);
        int refreshes = 0;
        // The spy has to exist before the click, since it records just those signals sent after
        // its creation.
        QSignalSpy stopRequests(&StorageController::getInstance(),
                                &StorageController::inactivityTimerStopRequested);
        auto *popup = new ExitCustomerModePopup;
        popup->screenRefresh = [&] { ++refreshes; };
        PopUpManager::addPopUp(popup);
        popup->ensureInitialized();
        // This prompt has no headline, so callers must be ready for a null label.
        QVERIFY(popup->headlineLabel() == nullptr);
        QCOMPARE(popup->doitButton()->label(), QStringLiteral("[ok]"));
        popup->passwordInput()->setText(SECRET);
        popup->doitButton()->click();
        QVERIFY(!m.customerMode);
        // The timer is asked to stop through the application's route; the rebuild waits for the loop.
        QCOMPARE(stopRequests.size(), 1);
        // Right after the click the mode is off and the stop request is out, but the refresh count
        // is still 0. QTRY_COMPARE then runs the event loop until it reaches 1. A refresh from
        // inside the handler could rebuild the screens while the prompt is still at work.
        QCOMPARE(refreshes, 0);
        QTRY_COMPARE(refreshes, 1);
        QCOMPARE(m.leadSelected(), 0);
        QCOMPARE(m.leads->size(), 1);
    }

    void uploadPass_showsTheLabelHandedIn()
    {
        // The label is passed in as finished text and must appear unchanged, while the other texts
        // are looked up by key.
        Model::getInstance().uploadPass = SECRET;
        UploadPassPopup popup([] {}, QStringLiteral("Upload everything"));
        popup.ensureInitialized();
        QCOMPARE(popup.doitButton()->label(), QStringLiteral("Upload everything"));
        QCOMPARE(popup.headlineLabel()->text(), QStringLiteral("[warning]:"));
        QCOMPARE(popup.textLabel()->text(), QStringLiteral("[uploadWarning]"));
        QCOMPARE(popup.passwordInput()->prompt(), QStringLiteral("[password]"));
        QVERIFY(popup.passwordInput()->displayAsPassword());
        QCOMPARE(popup.cancelButton()->label(), QStringLiteral("[cancel]"));
        // The upload guard keeps the default button look; the delete guards take "button-delete".
        QVERIFY(popup.doitButton()->styleNames().isEmpty());
        DeleteLeadPassPopup deleteLead;
        deleteLead.ensureInitialized();
        QCOMPARE(deleteLead.doitButton()->styleNames(), QStringList{QStringLiteral("button-delete")});
        QCOMPARE(deleteLead.doitButton()->label(), QStringLiteral("[delet]"));
        QCOMPARE(deleteLead.textLabel()->text(), QStringLiteral("[deleteLeadWarning]"));
    }

    // Every control of every prompt has a name and its natural role.
    void accessibility_everyControlNamed_data()
    {
        // The names double as row titles and as the keys for the chain in the test; a name missing
        // from that chain would end up in its last branch and build the customer mode prompt.
        QTest::addColumn<QString>("prompt");
        for (const char *p : {"noLead", "noEdit", "customer", "upload", "backup", "deleteAll", "deleteLead",
                              "exitCustomerMode"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void accessibility_everyControlNamed()
    {
        QFETCH(QString, prompt);
        std::unique_ptr<PromptCard> card;
        if (prompt == QLatin1String("noLead"))
            card = std::make_unique<NoLeadPopup>([] {}, [] {});
        else if (prompt == QLatin1String("noEdit"))
            card = std::make_unique<NoEditPopup>();
        else if (prompt == QLatin1String("customer"))
            card =
                std::make_unique<CustomerModeDeleteLeadPopup>([](const QString &) {}, QStringLiteral("home"));
        else if (prompt == QLatin1String("upload"))
            card = std::make_unique<UploadPassPopup>([] {}, QStringLiteral("[upload]"));
        else if (prompt == QLatin1String("backup"))
            card = std::make_unique<BackupPassPopup>();
        else if (prompt == QLatin1String("deleteAll"))
            card = std::make_unique<DeletePassPopup>();
        else if (prompt == QLatin1String("deleteLead"))
            card = std::make_unique<DeleteLeadPassPopup>();
        else
            card = std::make_unique<ExitCustomerModePopup>();
        // setParent() hides a widget, so show() has to follow it. The unique_ptr still owns the
        // card: it is destroyed at the end of the test, well before the stage, and takes itself
        // off its parent's child list.
        card->setParent(m_stage.get());
        card->show();
        card->ensureInitialized();
        QVERIFY(!card->accessibleName().isEmpty());
        const auto buttons = card->findChildren<Button *>();
        // Guards against an empty success, as the loop below would pass without checking anything
        // if no button were found.
        QVERIFY(!buttons.isEmpty());
        for (Button *b : buttons) {
            // The interface belongs to Qt's accessibility cache, so it is not deleted here. It can
            // be null, which is why it is verified before use.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::Button);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(b->label()));
        }
        // Prompts without a text field simply skip this loop. The inner line edit is queried, not
        // the wrapper, because that is the widget that takes the keyboard focus.
        for (TextInput *input : card->findChildren<TextInput *>()) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(input->editor());
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::EditableText);
            QVERIFY(!a->text(QAccessible::Name).isEmpty());
        }
    }

private:
    // Created in initTestCase() and released in cleanupTestCase(); the Model and PopUpManager hold
    // plain pointers to these objects in between.
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<QWidget> m_stage;
};

// Creates the application object the widgets need and runs the private slots in the order of their
// declaration. The moc output is included below because classes with Q_OBJECT are defined in this
// source file itself.
QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
