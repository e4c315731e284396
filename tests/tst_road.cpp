// The road of one lead through the application's controls, at phone and at tablet size, against the
// stand-in server: the login screen's inputs and button, the template picker and the new-lead button of
// home, one field of each type in the editor, its end page, leaving the editor through the tab bar and
// coming back, the rest of the required answers, the end page's upload button, and the overview after it;
// the server must hold the very document and pictures the device had.
#include "Main.h"
#include "Model.h"
#include "Quintaro_Boothwise_v2.h"
#include "components/PickerListTitle.h"
#include "components/fields/editor/AutoCompleteField.h"
#include "components/fields/editor/CardField.h"
#include "components/fields/editor/CheckBox.h"
#include "components/fields/editor/CheckBoxGroupField.h"
#include "components/fields/editor/DateField.h"
#include "components/fields/editor/DropdownField.h"
#include "components/fields/editor/FormField.h"
#include "components/fields/editor/FotoField.h"
#include "components/fields/editor/RadioGroupField.h"
#include "components/fields/editor/ScannerField2.h"
#include "components/fields/editor/SignatureField.h"
#include "components/fields/editor/SketchEditor.h"
#include "components/fields/editor/SketchField.h"
#include "components/fields/editor/TextAreaField.h"
#include "components/fields/editor/TextInputField.h"
#include "components/fields/editor/ToggleField.h"
#include "components/pages/FormEndPage.h"
#include "components/pages/FormEndPagePhone.h"
#include "components/pages/FormPage.h"
#include "components/popups/ServicePopup.h"
#include "components/popups/ValidationPopup.h"
#include "controller/DatabaseController.h"
#include "controller/ImageController.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/AutoComplete.h"
#include "kit/Button.h"
#include "kit/DateTimeSpinner.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/ListItemRenderer.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PickerList.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "kit/StrokeCanvas.h"
#include "kit/TabBar.h"
#include "kit/TextArea.h"
#include "kit/TextInput.h"
#include "kit/ToggleButton.h"
#include "kit/ToggleGroup.h"
#include "kit/ToggleSwitch.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/MediaServices.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"
#include "screens/Editor.h"
#include "screens/EditorBase.h"
#include "screens/EditorPhone.h"
#include "screens/HomeBase.h"
#include "screens/Login.h"
#include "screens/MainShell.h"
#include "screens/OverviewBase.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/FakeMedia.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

namespace {
// For steps that hang on a chain of requests, such as login and upload. The QTRY_ macros go on as
// soon as their condition holds, so the two minutes are spent only on a failure.
constexpr int CHAIN_TIMEOUT_MS = 120000;

// Turns the event loop by hand for work that needs a few rounds but no real time. Deferred deletes
// are sent by name because Qt holds them back from a plain processEvents call; there are three
// rounds since handling one event may post another. Anything that waits on timers or the network
// needs a QTRY_ macro.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Sends real key events to the inner line edit, so the signals of typing fire, textEdited among
// them, which setText would not emit. Selecting everything first makes the new text replace the
// old.
void typeInto(TextInput *input, const QString &text)
{
    QLineEdit *editor = input->editor();
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// Gives the first open pop-up of type T, or null when there is none, which road uses to tell the
// two outcomes of a validation apart.
template<class T> T *popupOf()
{
    for (QWidget *p : PopUpManager::popUps())
        if (auto *hit = qobject_cast<T *>(p))
            return hit;
    return nullptr;
}

// An empty result means the file could not be opened. road rejects empty digests on the device
// side first, so two missing files can never pass as equal.
QString md5OfFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? Digest::md5Hex(f.readAll()) : QString();
}

// Reads the selected lead from disk and not from the document in memory, so a text found in it has
// really been written. Empty when no lead is selected or the file cannot be opened.
QString leadFileText()
{
    const Model &m = Model::getInstance();
    if (!m.leads->inRange(m.leadSelected()))
        return QString();
    QFile f(StorageController::leadFilePath(m.leads->at(m.leadSelected()).fileURL));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// Server and picker live as long as the test object and serve both rows; the application's own
// state is reset by road at the start of each row.
class TestRoad : public QObject
{
    Q_OBJECT
    DemoServer m_server;
    // Stands in for the desktop's file dialog, which a headless run cannot answer.
    FakeFilePicker m_picker;

    Model &m() { return Model::getInstance(); }

    // Fills one field of each type the editor has, through its control; returns the types filled.
    QStringList fillEachType(EditorBase *editor)
    {
        // One tag per type filled. It keeps a second field of the same type from being filled and
        // becomes the list road compares.
        QStringList done;
        // The casts are tried from top to bottom and each branch also asks whether its type is
        // still open, so a second field of a type goes on to the later casts and normally leaves
        // without a change.
        auto visit = [&](FormField *f) {
            if (auto *t = qobject_cast<TextInputField *>(f); t && !done.contains("TextInput")) {
                typeInto(t->input, QStringLiteral("Bjorn + Sons & Co"));
                done << "TextInput";
            } else if (auto *a = qobject_cast<TextAreaField *>(f); a && !done.contains("TextArea")) {
                // The line break is part of the check: road looks for both lines, unchanged, in
                // the saved file.
                a->area->setText(QStringLiteral("line one\nline two"));
                done << "TextArea";
            } else if (auto *d = qobject_cast<DropdownField *>(f); d && !done.contains("Dropdown")) {
                d->picker->setSelectedIndex(1);
                done << "Dropdown";
            } else if (auto *r = qobject_cast<RadioGroupField *>(f); r && !done.contains("RadioGroup")) {
                r->tg->setSelectedIndex(0);
                done << "RadioGroup";
            } else if (auto *c = qobject_cast<CheckBoxGroupField *>(f);
                       c && !done.contains("CheckboxGroup")) {
                // first() needs the group to have at least one check box.
                c->findChildren<CheckBox *>().first()->click();
                done << "CheckboxGroup";
            } else if (auto *g = qobject_cast<ToggleField *>(f); g && !done.contains("ToggleSwitch")) {
                g->toggle->setSelected(true);
                done << "ToggleSwitch";
            } else if (auto *dt = qobject_cast<DateField *>(f); dt && !done.contains("DateCallout")) {
                dt->button->click();
                // The tag is added only if the button really brought up a spinner; otherwise
                // DateCallout is missing from the result and the comparison in road fails.
                if (dt->spinner()) {
                    // Given in UTC, as the saved file must later read 2026-12-24T09:30:00-00:00 on
                    // a machine in any time zone.
                    dt->spinner()->setValue(QDateTime(QDate(2026, 12, 24), QTime(9, 30), QTimeZone::utc()));
                    done << "DateCallout";
                }
                // Takes away what the date button opened before the next field is visited. A
                // ValidationPopup is left alone.
                for (QWidget *p : PopUpManager::popUps())
                    if (!qobject_cast<ValidationPopup *>(p))
                        PopUpManager::removePopUp(p, true);
            } else if (auto *sc = qobject_cast<ScannerField2 *>(f); sc && !done.contains("Scanner")) {
                typeInto(sc->input, QStringLiteral("BADGE-4711"));
                done << "Scanner";
            } else if (auto *sg = qobject_cast<SignatureField *>(f);
                       sg && sg->canvas && !done.contains("Signature")) {
                // One stroke across the pad: the field keeps it as a picture file.
                QTest::mousePress(sg->canvas, Qt::LeftButton, {}, QPoint(40, 40));
                // The moves between press and release give the stroke its length: from (40, 40)
                // over (140, 60) to (240, 40).
                QTest::mouseMove(sg->canvas, QPoint(140, 60));
                QTest::mouseMove(sg->canvas, QPoint(240, 40));
                QTest::mouseRelease(sg->canvas, Qt::LeftButton, {}, QPoint(240, 40));
                done << "Signature";
            } else if (auto *sk = qobject_cast<SketchField *>(f); sk && !done.contains("sketch")) {
                // The sketch button opens the drawing; one stroke, then save.
                sk->sketchButton->click();
                // Null if the button opened no drawing; the tag is then left out and road reports
                // the type as missing.
                if (SketchEditor *drawing = sk->editor()) {
                    // Shown and its posted events delivered first, so that pending layout work
                    // reaches the canvas before positions on it are used.
                    drawing->show();
                    QCoreApplication::sendPostedEvents();
                    QTest::mousePress(drawing->canvas, Qt::LeftButton, {}, QPoint(100, 100));
                    QTest::mouseMove(drawing->canvas, QPoint(300, 200));
                    QTest::mouseRelease(drawing->canvas, Qt::LeftButton, {}, QPoint(300, 200));
                    QTest::mouseClick(drawing->saveButton, Qt::LeftButton);
                    settle();
                    done << "sketch";
                }
            } else if (auto *pic = qobject_cast<PictureField *>(f)) {
                const QString kind =
                    qobject_cast<CardField *>(f) ? QStringLiteral("card") : QStringLiteral("foto");
                // Every picture field that is no card is called foto at first, so the second cast
                // is needed to keep out other kinds of picture field that get this far.
                if (done.contains(kind) || (kind == QLatin1String("foto") && !qobject_cast<FotoField *>(f)))
                    return;
                // The picker's answer has to be in place before browseImage asks for it.
                m_picker.next = MediaOutcome::chosen(QStringLiteral(
                    BOOTHWISE_BINARY_DIR "/tools/demo-server/sample/content/card-orientation-1.jpg"));
                QSignalSpy stored(pic->imageController(), &ImageController::finished);
                pic->imageController()->browseImage();
                // A finished signal alone is not enough: its first argument must be true as well,
                // or the type does not count as filled.
                if (stored.wait(20000) && stored.first().first().toBool())
                    done << kind;
            } else if (auto *ac = qobject_cast<AutoCompleteField *>(f); ac && !done.contains("AutoFulfill")) {
                ac->input->setText(QStringLiteral("Fair guide"));
                done << "AutoFulfill";
            }
        };
        // The last page is the end page. It is left out because arriving there validates the lead,
        // which road brings about itself later.
        for (int i = 0; i < editor->pages.size() - 1; ++i) {
            editor->container()->scrollToPage(i, 0);
            // The page change has gone through once the lead document carries the new index. If
            // that does not happen in time, the short list returned here makes the comparison in
            // road fail.
            if (!QTest::qWaitFor([&] {
                    return Xml::childText(m().currentLead.node(), "selectedPageIndex") == QString::number(i);
                }))
                return done;
            // A page that is gone or is not a FormPage gives null and is passed over.
            auto *page = qobject_cast<FormPage *>(editor->pages[i].data());
            if (!page)
                continue;
            for (const auto &f : page->fields) {
                // The wait ends for a field that is ready and for one that was deleted meanwhile;
                // the test of f behind it tells them apart.
                if (QTest::qWaitFor([&] { return !f || f->isInitialized(); }) && f)
                    visit(f);
            }
        }
        // Sorting goes by character code, so the capitalised names come before card, foto and
        // sketch, as in the list road expects.
        done.sort();
        return done;
    }

    // Answers what is still empty among the text inputs, dropdowns (or on their first option) and radio
    // groups, through their controls, so the lead can be complete; returns the ids answered.
    QStringList answerTheRest(EditorBase *editor)
    {
        // Walks the pages as fillEachType does, but goes by whether a field is empty and not by
        // its type, so answers given earlier stay as they are.
        QStringList done;
        for (int i = 0; i < editor->pages.size() - 1; ++i) {
            editor->container()->scrollToPage(i, 0);
            // A page that never becomes current ends the walk early. road notices by the missing
            // last_name or by an upload button that is not armed.
            if (!QTest::qWaitFor([&] {
                    return Xml::childText(m().currentLead.node(), "selectedPageIndex") == QString::number(i);
                }))
                return done;
            auto *page = qobject_cast<FormPage *>(editor->pages[i].data());
            if (!page)
                continue;
            for (const auto &f : page->fields) {
                if (!QTest::qWaitFor([&] { return !f || f->isInitialized(); }) || !f)
                    continue;
                if (auto *t = qobject_cast<TextInputField *>(f); t && t->input->text().isEmpty()) {
                    // The email field gets a text in the form of an address; the other empty
                    // inputs share one text.
                    typeInto(t->input, f->fieldId() == QLatin1String("email")
                                           ? QStringLiteral("anna.lind@example.org")
                                           : QStringLiteral("Lindqvist 4711"));
                    done << f->fieldId();
                } else if (auto *d = qobject_cast<DropdownField *>(f); d && d->picker->selectedIndex() <= 0) {
                    // The first option of a dropdown may be its "please choose" line.
                    d->picker->setSelectedIndex(1);
                    done << f->fieldId();
                } else if (auto *r = qobject_cast<RadioGroupField *>(f); r && r->tg->selectedIndex() < 0) {
                    // Here 0 is a real choice, unlike in a dropdown, so only a negative index
                    // counts as unanswered.
                    r->tg->setSelectedIndex(0);
                    done << f->fieldId();
                }
            }
        }
        return done;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        // Comes before the settings below, which take their address and password from the running
        // server.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        DeploymentSettings &d = DeploymentSettings::getInstance();
        d.setBootstrapServer(m_server.baseUrl());
        d.setServerLookupPassword(m_server.lookupPassword());
        // Hands over a pointer to a member, so the picker is there for as long as the tests run.
        MediaServices::getInstance().setFilePicker(&m_picker);
    }

    void road_data()
    {
        // The sizes lie well apart in inches: 1242 x 2688 at 458 dpi is about 2.7 x 5.9, and 2048
        // x 1536 at 264 dpi about 7.8 x 5.8.
        QTest::addColumn<QSize>("stage");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<bool>("phone");
        QTest::newRow("phone") << QSize(1242, 2688) << 458.0 << true;
        QTest::newRow("tablet") << QSize(2048, 1536) << 264.0 << false;
    }
    void road()
    {
        QFETCH(QSize, stage);
        QFETCH(double, dpi);
        QFETCH(bool, phone);
        // The singletons outlive a row, so without this the tablet row would begin with what the
        // phone row left behind.
        QVERIFY(AppState::reset());
        // A first login on this device: no local database and no lead files from the row before (start-up
        // would rebuild the lead list from the files).
        DatabaseController::getInstance().clearDB();
        // An empty path must be skipped: QDir takes it as the current directory, and the loop
        // would then delete the files there.
        for (const QString &folder : {m().leadDirectory, m().imageDirectory})
            if (!folder.isEmpty())
                for (const QString &name : QDir(folder).entryList(QDir::Files))
                    QVERIFY(QDir(folder).remove(name));
        // Stage size and dpi have to be set before startEngine, since isPhone is compared right
        // after it.
        Runtime::getInstance().setStageSize(stage);
        Runtime::getInstance().setScreenDpi(dpi);

        Quintaro_Boothwise_v2 entry;
        entry.startEngine();
        Main *main = entry.main();
        // A failed QVERIFY returns from road, so each pointer is checked before its first use.
        QVERIFY(main);
        QCOMPARE(m().isPhone, phone);
        QTRY_COMPARE(main->nav->activeScreenID(), QStringLiteral("login"));

        // Log in through the login screen's controls.
        auto *login = qobject_cast<Login *>(main->nav->activeScreen());
        QVERIFY(login);
        typeInto(login->customerInput(), DemoServer::sampleCustomer());
        typeInto(login->userInput(), DemoServer::sampleUser());
        typeInto(login->passwordInput(), DemoServer::samplePassword());
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(main->nav->activeScreenID(), QStringLiteral("main"), CHAIN_TIMEOUT_MS);
        // Reaching the main screen does not yet mean the data are there, so dbReady is awaited
        // separately. main->nav switches between login and main, while m().nav moves between the
        // screens inside main.
        QTRY_VERIFY_WITH_TIMEOUT(m().dbReady, CHAIN_TIMEOUT_MS);
        QTRY_VERIFY(m().nav && qobject_cast<HomeBase *>(m().nav->activeScreen()));
        auto *shell = qobject_cast<MainShell *>(main->nav->activeScreen());
        QVERIFY(shell);
        QVERIFY(m().nav->transitionDuration() > 0); // the real fades run on this road

        // Home: choose the visitor template in the template picker's list.
        auto *home = qobject_cast<HomeBase *>(m().nav->activeScreen());
        // The template is found by name, so its place in the list does not matter; -1 stays if it
        // is missing and is caught below.
        int visitor = -1;
        for (int i = 0; i < m().sheets->size(); ++i)
            if (Xml::childText(m().sheets->at(i).node(), "sheetName") == QLatin1String("Trade fair visitor"))
                visitor = i;
        QVERIFY(visitor >= 0);
        QVERIFY(home->sheetPicker->isEnabled());
        home->sheetPicker->openList();
        // The list and its rows may come some time after openList, so both are awaited before the
        // row is triggered.
        QTRY_VERIFY(home->sheetPicker->list() && home->sheetPicker->list()->itemRendererAt(visitor));
        home->sheetPicker->list()->itemRendererAt(visitor)->trigger();
        settle();
        QCOMPARE(m().sheetSelected, visitor);
        QTRY_VERIFY(!home->sheetPicker->isOpen());

        // The new-lead button: one lead from the template, and the editor where the device has one.
        QTest::mouseClick(home->newButton, Qt::LeftButton);
        // Exactly one, as the clean-up at the top of the row left no earlier lead.
        QCOMPARE(m().leads->size(), 1);
        QVERIFY(m().hasOpenLead());
        QCOMPARE(Xml::childText(m().currentLead.node(), "sheetName"), QStringLiteral("Trade fair visitor"));
        QCOMPARE(Xml::childText(m().currentLead.node(), "customer"), DemoServer::sampleCustomer());
        QVERIFY(m().nav->has(QStringLiteral("editor")));
        QTRY_COMPARE(m().nav->activeScreenID(), QStringLiteral("editor"));
        QCOMPARE(shell->tabBar()->selectedIndex(), shell->tabIndexOf(MainShell::EDITOR));
        auto *editor = qobject_cast<EditorBase *>(m().nav->activeScreen());
        QVERIFY(editor);
        // Phone and tablet use different editor classes. Testing both casts also catches an editor
        // that is neither or the wrong one.
        QCOMPARE(bool(qobject_cast<EditorPhone *>(editor)), phone);
        QCOMPARE(bool(qobject_cast<Editor *>(editor)), !phone);
        QTRY_VERIFY(editor->initialized);

        // One field of each type, through its control.
        const QStringList filled = fillEachType(editor);
        // All thirteen types must have been filled. Comparing the whole list catches a type that
        // the template lacks as well as one whose control did not respond.
        QCOMPARE(filled, (QStringList{"AutoFulfill", "CheckboxGroup", "DateCallout", "Dropdown", "RadioGroup",
                                      "Scanner", "Signature", "TextArea", "TextInput", "ToggleSwitch", "card",
                                      "foto", "sketch"}));

        // Finish: the end page validates the lead when it comes in.
        const int end = int(editor->pages.size()) - 1;
        auto *endPage = qobject_cast<FormEndPage *>(editor->pages[end].data());
        QVERIFY(endPage);
        QCOMPARE(bool(qobject_cast<FormEndPagePhone *>(endPage)), phone);
        // Connected before the scroll below, so the validation it causes is counted.
        int validations = 0;
        connect(editor, &EditorBase::leadValidated, this, [&validations] { ++validations; });
        editor->container()->scrollToPage(end, 0);
        // Arriving may validate more than once, so here any number above zero will do.
        QTRY_VERIFY(validations > 0);

        // Leave the editor through the tab bar: the lead is written and validated.
        validations = 0;
        ToggleButton *homeTab = shell->tabBar()->tabAt(shell->tabIndexOf(MainShell::HOME));
        QTest::mouseClick(homeTab, Qt::LeftButton, {}, homeTab->rect().center());
        settle();
        // Counted from zero again: leaving the editor must validate exactly once, and must have
        // done so by the time settle returns.
        QCOMPARE(validations, 1);
        const QString status = m().leads->at(m().leadSelected()).status;
        // Both outcomes are allowed, but status and pop-up must agree. With open answers the
        // pop-up appears, the lead is incomplete and "later" leads on to home; without the pop-up
        // the lead must have the local status.
        if (auto *failures = popupOf<ValidationPopup>()) {
            QCOMPARE(status, Model::LEAD_STATUS_INCOMPLETE);
            QTest::mouseClick(failures->laterButton(), Qt::LeftButton);
            settle();
        } else {
            QCOMPARE(status, Model::LEAD_STATUS_LOCAL);
        }
        QTRY_VERIFY(qobject_cast<HomeBase *>(m().nav->activeScreen()));
        const QString file = leadFileText();
        // The file is searched as raw XML, so the typed "&" is expected in its escaped form.
        for (const QString &expected :
             {QStringLiteral("Bjorn + Sons &amp; Co"), QStringLiteral("line one\nline two"),
              QStringLiteral("Fair guide"), QStringLiteral("2026-12-24T09:30:00-00:00"),
              QStringLiteral("BADGE-4711")})
            QVERIFY2(file.contains(expected), qPrintable(expected));
        // The signature is a picture file beside the lead, named in its field.
        const QString signature = Xml::childText(
            Xml::findDescendant(m().currentLead.node(), "field", "type", QStringLiteral("Signature")),
            "imageFileName");
        QVERIFY(!signature.isEmpty());
        QVERIFY(file.contains(signature));
        QVERIFY(QFile::exists(QDir(m().imageDirectory).filePath(signature)));
        const QString sketch = Xml::childText(
            Xml::findDescendant(m().currentLead.node(), "field", "type", QStringLiteral("sketch")),
            "imageFileName");
        QVERIFY(!sketch.isEmpty());
        QVERIFY(QFile::exists(QDir(m().imageDirectory).filePath(sketch)));
        for (const QString &type : {QStringLiteral("card"), QStringLiteral("foto")}) {
            const pugi::xml_node field = Xml::findDescendant(m().currentLead.node(), "field", "type", type);
            const QString picture = Xml::childText(field, "imageFileName");
            QVERIFY2(!picture.isEmpty(), qPrintable(type));
            QVERIFY(QFile::exists(QDir(m().imageDirectory).filePath(picture)));
        }
        // The status went to the store with the lead list.
        const QVariantList stored =
            StorageController::getInstance().store().value(QStringLiteral("leads")).toList();
        // One entry, the same count as in the model.
        QCOMPARE(stored.size(), 1);

        // Back into the editor through its tab: the same lead, to answer what is still required.
        ToggleButton *editorTab = shell->tabBar()->tabAt(shell->tabIndexOf(MainShell::EDITOR));
        QTest::mouseClick(editorTab, Qt::LeftButton, {}, editorTab->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(m().nav->activeScreenID(), QStringLiteral("editor"), CHAIN_TIMEOUT_MS);
        // Fetched again from the navigator, because the editor seen before the trip to home need
        // not exist any more.
        editor = qobject_cast<EditorBase *>(m().nav->activeScreen());
        QVERIFY(editor);
        // The pages must be built as well, since answerTheRest walks through them and the end page
        // is taken from the same list.
        QTRY_VERIFY_WITH_TIMEOUT(editor->initialized && editor->pagesBuilt(), CHAIN_TIMEOUT_MS);
        const QStringList answered = answerTheRest(editor);
        // last_name was left empty by the first visit, so finding it here shows that the second
        // walk reached the fields; the message lists all ids answered.
        QVERIFY2(answered.contains(QStringLiteral("last_name")), qPrintable(answered.join(u',')));

        // The end page: complete now, so its upload button is armed.
        endPage = qobject_cast<FormEndPage *>(editor->pages[end].data());
        QVERIFY(endPage);
        // Set up before the scroll, so a validation that comes at once is seen too. The button is
        // looked at only after that validation.
        QSignalSpy endValidated(endPage, &FormEndPage::validated);
        editor->container()->scrollToPage(end, 0);
        QTRY_VERIFY_WITH_TIMEOUT(endValidated.size() > 0, CHAIN_TIMEOUT_MS);
        // The names of the sources in the results go into the message, so an unarmed button says
        // which answers to look at. std::as_const keeps the loop from detaching the list.
        QStringList failures;
        for (const ValidatorResult &r : std::as_const(endPage->results))
            failures << r.sourceName;
        QVERIFY2(endPage->isUploadArmed(), qPrintable(failures.join(u',')));
        QVERIFY(endPage->uploadButton && endPage->uploadButton->isVisible());

        // What the device holds before it travels: the lead's pictures with their digests.
        const QString leadId = m().leads->at(m().leadSelected()).id;
        // Id, path and digests are taken now, because a successful upload removes the lead, its
        // file and its pictures from the device, and the checks at the end still need them.
        const QString leadFile = StorageController::leadFilePath(m().leads->at(m().leadSelected()).fileURL);
        QVERIFY(QFile::exists(leadFile));
        QMap<QString, QString> pictures; // file name -> MD5
        for (const QString &type : {QStringLiteral("card"), QStringLiteral("foto"), QStringLiteral("sketch"),
                                    QStringLiteral("Signature")}) {
            const QString name = Xml::childText(
                Xml::findDescendant(m().currentLead.node(), "field", "type", type), "imageFileName");
            QVERIFY2(!name.isEmpty(), qPrintable(type));
            pictures.insert(name, md5OfFile(QDir(m().imageDirectory).filePath(name)));
            QVERIFY2(!pictures.value(name).isEmpty(), qPrintable(name));
        }

        // The upload button: the lead and its pictures go to the server, and the editor gives way to home.
        ServiceController &service = ServiceController::getInstance();
        QTest::mouseClick(endPage->uploadButton, Qt::LeftButton, {}, endPage->uploadButton->rect().center());
        // The pop-up has to be seen first: the next condition also holds while no pop-up is shown,
        // so on its own it could pass before the upload has begun.
        QTRY_VERIFY_WITH_TIMEOUT(service.popup()->isShown(), CHAIN_TIMEOUT_MS);
        // The pop-up ends in one of two ways. It closes by itself when the upload went through, or
        // it offers an OK button with a message, which the next check turns into the failure text.
        QTRY_VERIFY_WITH_TIMEOUT(service.popup()->hasOkButton() || !service.popup()->isShown(),
                                 CHAIN_TIMEOUT_MS);
        QVERIFY2(!service.popup()->hasOkButton(), qPrintable(service.popup()->subline()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeBase *>(m().nav->activeScreen()), CHAIN_TIMEOUT_MS);

        // The overview: the uploaded lead is no longer listed.
        ToggleButton *overviewTab = shell->tabBar()->tabAt(shell->tabIndexOf(MainShell::OVERVIEW));
        QTest::mouseClick(overviewTab, Qt::LeftButton, {}, overviewTab->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(m().nav->activeScreenID(), MainShell::OVERVIEW, CHAIN_TIMEOUT_MS);
        auto *overview = qobject_cast<OverviewBase *>(m().nav->activeScreen());
        QVERIFY(overview);
        QTRY_VERIFY(overview->list && overview->list->dataProvider());
        // This configuration deletes a verified lead from the device (nothing switches that off).
        QVERIFY(m().deleteVerifiedLead);
        // The list on screen, the model and the files are checked one by one, as a lead could
        // vanish from one and stay in another.
        QCOMPARE(overview->list->dataProvider()->size(), 0);
        QCOMPARE(m().leads->size(), 0);
        QVERIFY(!QFile::exists(leadFile));
        for (const QString &name : pictures.keys())
            QVERIFY2(!QFile::exists(QDir(m().imageDirectory).filePath(name)), qPrintable(name));

        // The server holds the document whose digest the app posted and had confirmed, and every picture
        // byte for byte.
        QFile received(
            QDir(m_server.storeDir()).filePath(QStringLiteral("leads/") + leadId + QStringLiteral(".xml")));
        QVERIFY2(received.open(QIODevice::ReadOnly), qPrintable(received.fileName()));
        const QByteArray document = received.readAll();
        // The digest is worked out again from the bytes the server stored and looked up in the
        // application's log. A single changed byte would give another digest, and the line would
        // not be found.
        const QString posted =
            QStringLiteral("ServiceController: uploadLead: uploading... md5:") + Digest::md5Hex(document);
        QVERIFY2(TestEnv::logText().contains(posted), qPrintable(posted));
        // Both log checks rely on the exact wording, so changing these messages in
        // ServiceController means changing them here.
        QVERIFY(TestEnv::logText().contains(QStringLiteral(
            "ServiceController: uploadLeadComplete: ID and MD5 verified. lead.status:xmlverified")));
        // These values were typed on the first visit to the editor, so they must have survived
        // leaving it, coming back and the upload.
        for (const QByteArray &expected : {QByteArray("Bjorn + Sons &amp; Co"), QByteArray("BADGE-4711")})
            QVERIFY2(document.contains(expected), expected.constData());
        // A picture missing on the server gives an empty digest, which cannot match since none of
        // the device's digests was empty.
        for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
            const QString onServer = md5OfFile(
                QDir(m_server.storeDir()).filePath(QStringLiteral("images/") + leadId + u'/' + it.key()));
            QCOMPARE(onServer, it.value());
        }
    }
};

// Runs initTestCase and then road once for each row, phone first.
QTEST_MAIN(TestRoad)
#include "tst_road.moc"
