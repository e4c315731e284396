// The tablet editor over an open lead: tabs, the page window, the page remembered in the lead, validation.
#include "Model.h"
#include "components/PickerListTitle.h"
#include "components/SubTabBarTablet.h"
#include "components/fields/editor/AutoCompleteField.h"
#include "components/fields/editor/CheckBox.h"
#include "components/fields/editor/CheckBoxGroupField.h"
#include "components/fields/editor/DateField.h"
#include "components/fields/editor/DropdownField.h"
#include "components/fields/editor/FormField.h"
#include "components/fields/editor/RadioBox.h"
#include "components/fields/editor/RadioGroupField.h"
#include "components/fields/editor/TextAreaField.h"
#include "components/fields/editor/TextInputField.h"
#include "components/fields/editor/ToggleField.h"
#include "components/pages/FormEndPage.h"
#include "components/pages/FormPageTablet.h"
#include "controller/StorageController.h"
#include "kit/AutoComplete.h"
#include "kit/DateTimeSpinner.h"
#include "kit/PagingScrollContainer.h"
#include "kit/TabBar.h"
#include "kit/TextArea.h"
#include "kit/TextInput.h"
#include "kit/ToggleGroup.h"
#include "kit/ToggleSwitch.h"
#include "platform/EmbeddedResources.h"
#include "platform/MemoryProtectedStorage.h"
#include "screens/Editor.h"
#include "support/TestEnv.h"
#include <QFile>
#include <QPlainTextEdit>
#include <QTimeZone>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {
// The text goes into the markup unescaped, so it must not hold characters such as & or a double
// quote.
QString name(const QString &text)
{
    return QStringLiteral("<name><lang lang=\"en-GB\" value=\"%1\"/></name>").arg(text);
}

// Without fields the page still gets its group and an empty column, as for P5 in sixPages().
QString page(const QString &title, const QString &fields = QString())
{
    return QStringLiteral("<page>%1<group><col>%2</col></group></page>").arg(name(title), fields);
}

// The id doubles as the visible name. The mandatory element is left out altogether for an optional
// input, so input("m", true) is the one field in sixPages() that can fail validation.
QString input(const QString &id, bool mandatory = false)
{
    return QStringLiteral("<field><id>%1</id><type>TextInput</type>%2%3</field>")
        .arg(id, name(id), mandatory ? QStringLiteral("<mandatory>standard</mandatory>") : QString());
}

// Two categories of three pages each; page 4 holds a mandatory input.
QString sixPages(const QString &extra = QString())
{
    // The extra markup becomes a direct child of the sheet, which is where selectedPageIndex is
    // stored and read. Pages count through both categories: P0 to P2 are 0 to 2, P3 to P5 are 3 to
    // 5, and the end page comes after them as 6.
    return QStringLiteral("<sheet><name>Anna Example</name><createdShort>27/12/2026 10:00</createdShort>") +
           extra + QStringLiteral("<cat>") + name("Contact") + page("P0", input("a")) +
           page("P1", input("b")) + page("P2", input("c")) + QStringLiteral("</cat><cat>") +
           name("Interest") + page("P3", input("d")) + page("P4", input("m", true)) + page("P5") +
           QStringLiteral("</cat></sheet>");
}

// Indexes of the pages that are active now, in ascending order. An entry can be null, so the
// pointer is tested before the flag. Tests compare this list with the expected window around the
// current page.
QList<int> built(Editor *e)
{
    QList<int> out;
    for (int i = 0; i < e->pages.size(); ++i)
        if (e->pages[i] && e->pages[i]->active)
            out << i;
    return out;
}
} // namespace

// Each test opens its own editor on a lead set directly in the model, and cleanup() takes it down
// again. The model is a singleton, so open() replaces the lead and the list instead of adding to
// them.
class TstEditor : public QObject
{
    Q_OBJECT
    std::unique_ptr<Editor> editor;

    Model &m() { return Model::getInstance(); }

    // The lead is put into the model before the editor is built, because the editor takes it from
    // there. A failing check in here leaves this helper alone, not the test that called it.
    void open(const QString &leadXml, QSize size = QSize(1600, 1200))
    {
        m().currentLead = XmlElement::parse(leadXml);
        QVERIFY(m().currentLead);
        // The list holds exactly one reference afterwards, so tests can read the lead's status at
        // index 0. It starts as local, which makes a later change to incomplete visible.
        m().leads->clear();
        LeadReference ref;
        ref.id = QStringLiteral("1");
        ref.status = Model::LEAD_STATUS_LOCAL;
        m().leads->append(ref);
        m().setLeadSelected(0);
        editor = std::make_unique<Editor>();
        editor->resize(size);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        // Exposure of the window alone does not show that the pages exist, so the flag is polled
        // as well.
        QTRY_VERIFY(editor->initialized);
    }
    // Waits for the index to reach the lead rather than for the container to move: the stored
    // index shows that the editor has dealt with the arrival, so tabs and page window can be
    // checked right after.
    void scrollTo(int index)
    {
        editor->container()->scrollToPage(index, 0);
        QTRY_COMPARE(Xml::childText(m().currentLead.node(), "selectedPageIndex"), QString::number(index));
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m().init();
        // The localization returns keys in brackets, so the finish tab reads [FINISH] once the tab
        // has put its label in capitals.
        m().local = TestEnv::keyLocalization({QStringLiteral("finish"), QStringLiteral("validationError02")});
    }
    // Runs after each test, also after one that failed before it built an editor, hence the check.
    // After dispose_unregistersTheRelations() this is the second dispose() on the same editor, so
    // that call has to bear repeating.
    void cleanup()
    {
        if (editor)
            editor->dispose();
        editor.reset();
    }

    void opensOnFirstPage_withItsNeighbourBuilt()
    {
        open(sixPages());
        QCOMPARE(editor->pages.size(), 7); // six form pages and the end page
        QCOMPARE(editor->container()->pageIndex(), 0);
        // The window is the current page with its direct neighbours. Page 0 has none on its left,
        // which leaves two pages.
        QCOMPARE(built(editor.get()), (QList<int>{0, 1}));
        // Two categories and the finish tab. The page tabs below cover just the selected category,
        // so there are three of them and not six.
        QCOMPARE(editor->catTabs->count(), 3);
        QCOMPARE(editor->catTabs->itemAt(2).label, QStringLiteral("[FINISH]"));
        QCOMPARE(editor->catTabs->itemAt(1).label, QStringLiteral("INTEREST"));
        QCOMPARE(editor->subTabs->count(), 3);
        QCOMPARE(editor->subTabs->itemAt(1).label, QStringLiteral("P1"));
        // The finish tab leads to the end page, whose index is the number of pages.
        QCOMPARE(editor->catNavData.last().firstPageIndex, 6);
    }

    // Valid indexes run from 0 to 6. Text that is no number and an index past the end both fall
    // back to page 0 with its window {0, 1}.
    void restoresTheStoredPage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("window");
        QTest::newRow("3") << "<selectedPageIndex>3</selectedPageIndex>" << 3 << QList<int>{2, 3, 4};
        QTest::newRow("0") << "<selectedPageIndex>0</selectedPageIndex>" << 0 << QList<int>{0, 1};
        QTest::newRow("not a number") << "<selectedPageIndex>x</selectedPageIndex>" << 0 << QList<int>{0, 1};
        QTest::newRow("out of range") << "<selectedPageIndex>99</selectedPageIndex>" << 0 << QList<int>{0, 1};
    }
    void restoresTheStoredPage()
    {
        QFETCH(QString, stored);
        QFETCH(int, page);
        QFETCH(QList<int>, window);
        open(sixPages(stored));
        QTRY_COMPARE(built(editor.get()), window);
        QCOMPARE(editor->container()->pageIndex(), page);
        // Page 3 is the first page of the second category. Page tabs count within their category,
        // so the expected tab is 3 - 3 = 0.
        if (page == 3) {
            QCOMPARE(editor->catTabs->selectedIndex(), 1);
            QCOMPARE(editor->subTabs->selectedIndex(), 0);
        }
    }

    void swipingMovesTheWindow_andRemembersThePage()
    {
        open(sixPages());
        for (int i = 1; i <= 3; ++i)
            scrollTo(i);
        QCOMPARE(built(editor.get()), (QList<int>{2, 3, 4}));
        QCOMPARE(editor->catTabs->selectedIndex(), 1);
    }

    void answersLiveInTheLead_acrossRebuilds()
    {
        open(sixPages());
        auto *page0 = qobject_cast<FormPageTablet *>(editor->pages[0].data());
        QVERIFY(page0);
        auto *field = qobject_cast<TextInputField *>(page0->fields.first().data());
        QVERIFY(field);
        // The page can be active before its field has created the input, so the control is waited
        // for.
        QTRY_VERIFY(field->input);
        field->input->setText(QStringLiteral("Müller & Co"));
        // The answer is in the lead as soon as the text changes; no save and no page change is
        // needed for it.
        QCOMPARE(Xml::childText(Xml::findDescendant(m().currentLead.node(), "field", "id", "a"), "value"),
                 QStringLiteral("Müller & Co"));
        // At page 3 the window is {2, 3, 4}, so page 0 is torn down. Going back to it builds its
        // field again from the lead.
        scrollTo(3);
        QVERIFY(!editor->pages[0]->active);
        scrollTo(1);
        scrollTo(0);
        // The field is looked up afresh, since the pointer from before belongs to the page content
        // that was taken down.
        field = qobject_cast<TextInputField *>(
            qobject_cast<FormPageTablet *>(editor->pages[0].data())->fields.first());
        QCOMPARE(field->input->text(), QStringLiteral("Müller & Co"));
    }

    // The end page validates the lead; the page tabs are empty there.
    void endPage_validatesAndSelectsFinish()
    {
        open(sixPages());
        scrollTo(6);
        QCOMPARE(editor->catTabs->selectedIndex(), 2);
        // The finish category has no form pages of its own, so there is nothing to list.
        QCOMPARE(editor->subTabs->count(), 0);
        auto *end = qobject_cast<FormEndPage *>(editor->pages[6].data());
        QVERIFY(end);
        // The one failure is the empty mandatory input on page 4. Finding it turns the lead's
        // status from local into incomplete.
        QCOMPARE(end->results.size(), 1);
        QCOMPARE(end->results.first().sourcePageIndex, 4);
        QCOMPARE(m().leads->at(0).status, Model::LEAD_STATUS_INCOMPLETE);
    }

    // The rules exist as soon as the editor is open: a lead is never valid because nothing was built yet.
    void validateLead_beforeAnyPageWasLeft()
    {
        open(sixPages());
        QCOMPARE(editor->validateLead().size(), 1);
    }

    void confirmedStatusIsKept()
    {
        open(sixPages());
        // This is a copy, so the changed status takes effect only once it is put back with
        // replace().
        LeadReference ref = m().leads->at(0);
        ref.status = Model::LEAD_STATUS_XML_VERIFIED;
        m().leads->replace(0, ref);
        // The missing answer is still reported, but a lead whose XML is already verified must not
        // drop back to incomplete.
        QCOMPARE(editor->validateLead().size(), 1);
        QCOMPARE(m().leads->at(0).status, Model::LEAD_STATUS_XML_VERIFIED);
    }

    // A category tab leads to the category's first page, here 3. A page tab counts from there, so
    // tab 2 leads to page 3 + 2 = 5 and the category stays selected.
    void tabsScrollTheContainer()
    {
        open(sixPages());
        editor->catTabs->setSelectedIndex(1);
        QTRY_COMPARE(Xml::childText(m().currentLead.node(), "selectedPageIndex"), QStringLiteral("3"));
        QCOMPARE(editor->catTabs->selectedIndex(), 1);
        // Gives anything the first jump set off time to finish before the next tab is chosen.
        QTest::qWait(150);
        editor->subTabs->setSelectedIndex(2);
        QTRY_COMPARE(Xml::childText(m().currentLead.node(), "selectedPageIndex"), QStringLiteral("5"));
        QCOMPARE(editor->catTabs->selectedIndex(), 1);
        QCOMPARE(editor->subTabs->selectedIndex(), 2);
    }

    // At 2100 by 1400 the editor sets highRes and keeps no neighbours built. After the move to
    // page 2, page 0 has to be gone and page 1 must not appear.
    void largeScreen_buildsOnlyTheCurrentPage()
    {
        open(sixPages(), QSize(2100, 1400));
        QVERIFY(editor->highRes);
        QTRY_COMPARE(built(editor.get()), QList<int>{0});
        scrollTo(2);
        QCOMPARE(built(editor.get()), QList<int>{2});
    }

    // A category without pages adds no page, so the end page is the first one and has index 0.
    void sheetWithoutPages_hasOnlyTheEndPage()
    {
        open(QStringLiteral("<sheet><name>x</name><cat>") + name("Empty") + QStringLiteral("</cat></sheet>"));
        QCOMPARE(editor->pages.size(), 1);
        QVERIFY(qobject_cast<FormEndPage *>(editor->pages[0].data()));
    }

    // A page outside every category keeps its index and gets a page tab.
    void pageOutsideEveryCategory_isReachable()
    {
        // The loose page follows the category in the document and so takes index 1, before the end
        // page at 2. It shares the page tabs with P0.
        open(QStringLiteral("<sheet><cat>") + name("C") + page("P0") + QStringLiteral("</cat>") +
             page("Loose") + QStringLiteral("</sheet>"));
        QCOMPARE(editor->pages.size(), 3);
        QCOMPARE(editor->subTabs->count(), 2);
        QCOMPARE(editor->subTabs->itemAt(1).label, QStringLiteral("LOOSE"));
        editor->subTabs->setSelectedIndex(1);
        QTRY_COMPARE(Xml::childText(m().currentLead.node(), "selectedPageIndex"), QStringLiteral("1"));
    }

    // open() cannot be used here, as it insists on a lead and waits for initialized. The log is
    // cleared first so that the message found at the end comes from this editor.
    void withoutAnOpenLead_showsNothing()
    {
        m().currentLead = XmlElement();
        TestEnv::clearLog();
        editor = std::make_unique<Editor>();
        editor->resize(800, 600);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QVERIFY(!editor->initialized);
        QVERIFY(editor->validateLead().isEmpty());
        QVERIFY(TestEnv::logText().contains(QStringLiteral("no lead is open")));
    }

    void dispose_unregistersTheRelations()
    {
        // The dropdown src carries a relation that names the field m, which makes the editor
        // register a validator under the id src.
        const QString relation = QStringLiteral(
            "<field><id>src</id><type>Dropdown</type><mandatory_field_relation><relation><field_id>m</"
            "field_id>"
            "<options><option>x</option></options></relation></mandatory_field_relation></field>");
        open(QStringLiteral("<sheet><cat>") + name("C") + page("P0", relation + input("m", true)) +
             QStringLiteral("</cat></sheet>"));
        // The validators are held by the model, which outlives the editor. Without the clean-up in
        // dispose(), entries for closed fields would stay there.
        QVERIFY(m().relationValidatorsByID.contains(QStringLiteral("src")));
        editor->dispose();
        QVERIFY(m().relationValidatorsByID.isEmpty());
    }

    // A lead of the sample customer: one field of each type of the editor filled through its control, saved,
    // read back from its file.
    void sampleLead_everyAnswerReachesTheFile()
    {
        MemoryProtectedStorage secrets;
        StorageController &storage = StorageController::getInstance();
        storage.setProtectedStorage(&secrets);
        m().initFolders();
        // The path is joined at compile time from the source folder macro, so the test needs the
        // source tree on the machine it runs on.
        QFile sheet(QStringLiteral(BOOTHWISE_SOURCE_DIR
                                   "/tools/demo-server/sample/sheets/01-trade-fair-visitor.xml"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        m().sheets->setItems({XmlElement::parse(sheet.readAll())});
        m().users->setItems({XmlElement::parse(QByteArray("<user username=\"anna\"/>"))});
        // Sheet and user are selected before createNewLead(), which takes no arguments and has to
        // find both in the model.
        m().sheetSelected = 0;
        m().userSelected = 0;
        m().leads->clear();
        storage.createNewLead();
        QVERIFY(m().hasOpenLead());
        editor = std::make_unique<Editor>();
        editor->resize(2048, 1536);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QTRY_VERIFY(editor->initialized);

        // Names the field types already filled. It limits the work to the first field of each type
        // and serves as the proof of completeness at the end.
        QStringList done;
        // Tries the types in turn; the first cast that fits and is not done yet sets its control.
        // A further field of a type already done matches no branch and is left alone.
        auto visit = [&](FormField *f) {
            const QString id = f->fieldId();
            if (auto *t = qobject_cast<TextInputField *>(f); t && !done.contains("TextInput")) {
                // Umlauts, an ampersand and a character beyond 16 bits show that both encoding and
                // escaping survive the way to the file.
                t->input->setText(QStringLiteral("Björn + Söhne & Co 😀"));
                done << "TextInput";
            } else if (auto *a = qobject_cast<TextAreaField *>(f); a && !done.contains("TextArea")) {
                a->area->setText(QStringLiteral("line one\nline two"));
                done << "TextArea";
            } else if (auto *d = qobject_cast<DropdownField *>(f); d && !done.contains("Dropdown")) {
                d->picker->setSelectedIndex(2);
                done << "Dropdown";
            } else if (auto *r = qobject_cast<RadioGroupField *>(f); r && !done.contains("RadioGroup")) {
                r->tg->setSelectedIndex(1);
                done << "RadioGroup";
            } else if (auto *c = qobject_cast<CheckBoxGroupField *>(f);
                       c && !done.contains("CheckboxGroup")) {
                c->findChildren<CheckBox *>().first()->setSelected(true);
                done << "CheckboxGroup";
            } else if (auto *g = qobject_cast<ToggleField *>(f); g && !done.contains("ToggleSwitch")) {
                g->toggle->setSelected(true);
                done << "ToggleSwitch";
            } else if (auto *dt = qobject_cast<DateField *>(f); dt && !done.contains("DateCallout")) {
                // Below the visible part of the page, so pressed directly rather than at a window position.
                dt->button->click();
                // The spinner is there once the button has been clicked. If it is missing, the
                // check leaves the lambda, and DateCallout is absent from the final list as well.
                QVERIFY(dt->spinner());
                // A UTC time keeps the expected file text, 2026-12-24T09:30:00-00:00, independent
                // of the time zone of the machine.
                dt->spinner()->setValue(QDateTime(QDate(2026, 12, 24), QTime(9, 30), QTimeZone::utc()));
                done << "DateCallout";
            } else if (auto *ac = qobject_cast<AutoCompleteField *>(f); ac && !done.contains("AutoFulfill")) {
                ac->input->setText(QStringLiteral("Fair guide"));
                done << "AutoFulfill";
            }
            Q_UNUSED(id);
        };
        // Stops one short of the end, because the last page is the end page and has no fields to
        // fill. Each page is scrolled to first, since pages outside the window are not built.
        for (int i = 0; i < editor->pages.size() - 1; ++i) {
            editor->container()->scrollToPage(i, 0);
            QTRY_COMPARE(Xml::childText(m().currentLead.node(), "selectedPageIndex"), QString::number(i));
            auto *p = qobject_cast<FormPage *>(editor->pages[i].data());
            for (const auto &f : p->fields) {
                // Controls may appear after their field, and visit() uses them without a null
                // check.
                QTRY_VERIFY(f->isInitialized());
                visit(f);
            }
        }
        // The order of filling depends on the sheet, so the names are sorted before they are
        // compared with the eight expected ones.
        done.sort();
        QCOMPARE(done, (QStringList{"AutoFulfill", "CheckboxGroup", "DateCallout", "Dropdown", "RadioGroup",
                                    "TextArea", "TextInput", "ToggleSwitch"}));
        QVERIFY(storage.saveCurrentLead());
        QString error;
        // Reads the file named by the lead's reference, so the checks below see what was written
        // and not the lead in memory.
        const XmlElement back = StorageController::readLeadFile(
            StorageController::leadFilePath(m().leads->at(0).fileURL), &error);
        QVERIFY2(back, qPrintable(error));
        const QString text = back.toString();
        // The text is serialized XML, so the ampersand typed as & is expected as &amp; here.
        for (const QString &expected :
             {QStringLiteral("Björn + Söhne &amp; Co 😀"), QStringLiteral("line one\nline two"),
              QStringLiteral("<selectedOptionIndex>2</selectedOptionIndex>"), QStringLiteral("Fair guide"),
              QStringLiteral("<value>true</value>"), QStringLiteral("2026-12-24T09:30:00-00:00")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // The page shown last is in the file too.
        QCOMPARE(Xml::childText(back.node(), "selectedPageIndex"), QString::number(editor->pages.size() - 2));
    }

    // Every control of an open page can be found by assistive tools: it has a name.
    void everyInteractiveControlHasAnAccessibleName()
    {
        open(sixPages());
        QStringList unnamed;
        QList<QWidget *> widgets = editor->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            // A control counts if it takes focus on a click or is a button. Labels and plain
            // containers fall outside both and need no name.
            const bool interactive =
                (w->focusPolicy() & Qt::ClickFocus) || qobject_cast<QAbstractButton *>(w);
            // Visibility is asked relative to the editor, so controls on hidden parts are skipped
            // whatever the state of the window.
            if (!w->isVisibleTo(editor.get()) || !interactive)
                continue;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            if (a && a->text(QAccessible::Name).isEmpty())
                unnamed << QString::fromLatin1(w->metaObject()->className());
        }
        // The class names of the offenders go into the failure message, which shows where to look.
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(','))));
    }
};

// The application object made here is needed before the first widget is created.
QTEST_MAIN(TstEditor)
#include "tst_editor.moc"
