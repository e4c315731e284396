// The form's pickers (titled and searchable) and the dropdown field that writes their choice into the lead.
#include "Model.h"
#include "components/HeaderSearchField.h"
#include "components/PickerListSearch.h"
#include "components/fields/editor/DropdownField.h"
#include "components/renderer/BottomBorderItemRenderer.h"
#include "kit/BottomDrawerPopUpContentManager.h"
#include "kit/Button.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/PopUpManager.h"
#include "kit/Quad.h"
#include "kit/TextInput.h"
#include "platform/EmbeddedResources.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// Taps a row the way a user would: the click goes to the widget found at the row's centre, so
// something covering the row would receive it instead. The list must be a descendant of root,
// since the point is mapped through it. A failed check marks the test as failed but returns only
// from this helper.
void tapRow(QWidget *root, List *list, int index)
{
    QVERIFY(list->isVisible());
    const QRect r = list->itemRect(index);
    QVERIFY(!r.isEmpty());
    const QPoint p = list->mapTo(root, r.center());
    QWidget *target = root->childAt(p);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(root, p));
}

QVariantList labels(const QStringList &texts)
{
    QVariantList out;
    for (const QString &t : texts)
        out << t;
    return out;
}

// Reads the texts that the list offers at the moment, which is the reduced set while a search
// filter is active. A list without a data provider gives an empty result.
QStringList shown(List *list)
{
    QStringList out;
    for (int i = 0; list->dataProvider() && i < list->dataProvider()->size(); ++i)
        out << list->dataProvider()->variantAt(i).toString();
    return out;
}

// Both texts go into the XML unescaped, so they must not contain characters such as & or a double
// quote.
QString option(const QString &id, const QString &label)
{
    return QStringLiteral("<option><id>%1</id><name><lang lang=\"en-GB\" value=\"%2\"/></name></option>")
        .arg(id, label);
}

// A dropdown of three options; the second has no name in the current language.
XmlElement dropdown(const QString &extra)
{
    // The extra XML lands after the options, inside the field, which is how a test adds a stored
    // value or the search flag.
    XmlElement e = XmlElement::parse(
        QStringLiteral("<field><id>d</id><type>Dropdown</type><options>") + option("first", "Please") +
        QStringLiteral("<option><id>nameless</id></option>") + option("third", "Third") +
        QStringLiteral("</options>") + extra + QStringLiteral("</field>"));
    // A null element means that the assembled text did not parse; the check takes effect only in
    // builds with assertions enabled.
    Q_ASSERT(e);
    return e;
}
} // namespace

// Each test, and each data row, gets a fresh root. The widgets made with new are its descendants,
// so resetting root in cleanup deletes them and the tests need no deletes of their own.
class TstPickers : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> root;

    // Called once the widgets are built, because Qt does not show children by itself when they are
    // added to a parent that is already visible. The window must be active for the typed keys to
    // reach a focused input.
    void showRoot()
    {
        root->show();
        QApplication::setActiveWindow(root.get());
        QVERIFY(QTest::qWaitForWindowActive(root.get()));
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        Model::getInstance().init();
        Model::getInstance().local = TestEnv::keyLocalization({QStringLiteral("pleaseChoose")});
    }
    // The phone flag lives in the singleton and dropdown_pickerKind sets it, so it is put back to
    // tablet before each test.
    void init()
    {
        root = std::make_unique<QWidget>();
        root->resize(800, 1000);
        Model::getInstance().isPhone = false;
    }
    void cleanup() { root.reset(); }

    void dropdown_initialIndex_data()
    {
        // "stored" is XML placed inside the field. The dropdown has three options, so valid
        // indexes run from 0 to 2, and -1 means that nothing is selected.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("no value: first option") << "" << 0;
        QTest::newRow("-1 built as first option") << "<value>-1</value>" << 0;
        QTest::newRow("stored 2") << "<value>2</value>" << 2;
        QTest::newRow("out of range shows the prompt") << "<value>9</value>" << -1;
    }
    void dropdown_initialIndex()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        const XmlElement e = dropdown(stored);
        const QString before = Xml::toString(e.node());
        auto *f = new DropdownField(e, {}, nullptr, root.get());
        f->resize(600, 200);
        showRoot();
        QCOMPARE(f->picker->selectedIndex(), index);
        QCOMPARE(f->picker->itemCount(), 3);
        QCOMPARE(Xml::toString(e.node()), before); // nothing written at build
        if (index < 0)
            QCOMPARE(f->picker->button()->label(), QStringLiteral("[pleaseChoose]"));
    }

    // One item per option: the nameless option keeps its place, so the third option writes index 2.
    void dropdown_pickWritesIndexAndId()
    {
        const XmlElement e = dropdown({});
        auto *f = new DropdownField(e, {}, nullptr, root.get());
        f->resize(600, 200);
        showRoot();
        f->picker->openList();
        QTRY_VERIFY(f->picker->list()->isVisible());
        // The nameless option must have a row of its own with an empty label; if it were skipped,
        // the third option would move up to index 1.
        QCOMPARE(static_cast<DefaultListItemRenderer *>(f->picker->list()->itemRendererAt(1))->label(),
                 QString());
        QVERIFY(qobject_cast<BottomBorderItemRenderer *>(f->picker->list()->itemRendererAt(0)));
        tapRow(root.get(), f->picker->list(), 2);
        // The field writes into the same XML node that e refers to, so the choice can be read back
        // through e.
        QCOMPARE(Xml::childText(e.node(), "value"), QStringLiteral("2"));
        QCOMPARE(Xml::childText(e.node(), "selectedOptionIndex"), QStringLiteral("2"));
        QCOMPARE(Xml::childText(e.node(), "selectedOptionID"), QStringLiteral("third"));
    }

    // Building and refreshing treat a stored -1 differently: the build selects the first option,
    // while update() takes the value as no selection. The stored -1 stays as it is and no option
    // id is written.
    void dropdown_refreshOfMinusOneShowsThePrompt()
    {
        const XmlElement e = dropdown(QStringLiteral("<value>-1</value>"));
        auto *f = new DropdownField(e, {}, nullptr, root.get());
        showRoot();
        QCOMPARE(f->picker->selectedIndex(), 0);
        f->update();
        QCOMPARE(f->picker->selectedIndex(), -1);
        QCOMPARE(Xml::childText(e.node(), "value"), QStringLiteral("-1"));
        QCOMPARE(Xml::childText(e.node(), "selectedOptionID"), QString());
    }

    // "searchPicker" asks for the class of the picker and "band" for its visible search input.
    // They part on a phone without the search flag, which gets the searchable class with the band
    // switched off.
    void dropdown_pickerKind_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("searchPicker");
        QTest::addColumn<bool>("band");
        QTest::newRow("tablet") << false << "" << false << false;
        QTest::newRow("tablet, search") << false << "<search>true</search>" << true << true;
        QTest::newRow("phone") << true << "" << true << false;
        QTest::newRow("phone, search") << true << "<search>true</search>" << true << true;
    }
    void dropdown_pickerKind()
    {
        QFETCH(bool, phone);
        QFETCH(QString, search);
        QFETCH(bool, searchPicker);
        QFETCH(bool, band);
        // Set ahead of the constructor, because the field picks the kind of its picker while it is
        // built.
        Model::getInstance().isPhone = phone;
        auto *f = new DropdownField(dropdown(search), {}, nullptr, root.get());
        showRoot();
        auto *s = qobject_cast<PickerListSearch *>(f->picker);
        QCOMPARE(s != nullptr, searchPicker);
        if (s)
            QCOMPARE(s->showSearch, band);
    }

    // The filter needs two characters, ignores case and matches anywhere in the label. Typing "b"
    // leaves all five items; "bER" keeps Berlin, Bern and also Oberursel, where the match lies in
    // the middle.
    void search_filtersFromTheSecondCharacter()
    {
        auto *p = new PickerListSearch(root.get());
        p->setData(labels({"Berlin", "Bern", "Oberursel", "Bonn", "Hamburg"}));
        p->setGeometry(10, 10, 300, 60);
        showRoot();
        p->openList();
        QTRY_VERIFY(p->subList->isVisible());
        QLineEdit *input = p->searchField()->input->editor();
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral("b"));
        QVERIFY(!p->isFiltered());
        QCOMPARE(shown(p->subList).size(), 5);
        QTest::keyClicks(input, QStringLiteral("ER"));
        QVERIFY(p->isFiltered());
        QCOMPARE(shown(p->subList), (QStringList{"Berlin", "Bern", "Oberursel"}));
        // Two backspaces turn "bER" back into "b", which is below the two characters needed, so
        // the full list returns.
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClick(input, Qt::Key_Backspace);
        QVERIFY(!p->isFiltered());
        QCOMPARE(shown(p->subList).size(), 5);
        // The picker's own items never changed.
        QCOMPARE(p->itemCount(), 5);
    }

    // In a drawer the filtered choice maps to the last item of the full list with that label; afterwards the
    // band is empty and the list complete.
    void search_filteredChoiceMapsToTheLastEqualLabel()
    {
        auto *p = new PickerListSearch(root.get());
        auto *drawer = new BottomDrawerPopUpContentManager(p);
        drawer->setDuration(0); // rows stand still at once
        p->setPopUpContentManager(drawer);
        p->setData(labels({"Alpha", "Dup", "Beta", "Dup"}));
        p->setGeometry(10, 10, 300, 60);
        showRoot();
        QSignalSpy changed(p, &PickerList::changed);
        p->openList();
        QTRY_VERIFY(p->subList->isVisible());
        QLineEdit *input = p->searchField()->input->editor();
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral("du"));
        QCOMPARE(shown(p->subList), (QStringList{"Dup", "Dup"}));
        // tapRow needs a row with a real rectangle, so the layout of the filtered rows is awaited
        // first.
        QTRY_VERIFY(!p->subList->itemRect(0).isEmpty());
        tapRow(root.get(), p->subList, 0);
        QTRY_VERIFY(!p->isOpen());
        // The tapped row came from index 1, but the choice is looked up by its label in the full
        // list, where "Dup" stands at 1 and 3 and the last one counts.
        QCOMPARE(p->selectedIndex(), 3);
        QVERIFY(changed.count() >= 1);
        QVERIFY(p->searchField()->input->text().isEmpty());
        QVERIFY(!p->isFiltered());
        QCOMPARE(shown(p->subList).size(), 4);
    }

    // No label contains "zz", so the filter leaves no row to hold the earlier selection of index
    // 1. Closing then ends with no selection and does not return to that index.
    void search_filteredCloseWithoutPickEndsWithNone()
    {
        auto *p = new PickerListSearch(root.get());
        auto *drawer = new BottomDrawerPopUpContentManager(p);
        p->setPopUpContentManager(drawer);
        p->setData(labels({"Alpha", "Beta", "Gamma"}));
        p->setSelectedIndex(1);
        p->setGeometry(10, 10, 300, 60);
        showRoot();
        p->openList();
        QTRY_VERIFY(p->subList->isVisible());
        QLineEdit *input = p->searchField()->input->editor();
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral("zz"));
        QCOMPARE(shown(p->subList), QStringList{});
        // Created after the typing, so the one signal expected is the one raised while the list
        // closes.
        QSignalSpy changed(p, &PickerList::changed);
        p->closeList();
        QTRY_VERIFY(!p->isOpen());
        QCOMPARE(p->selectedIndex(), -1);
        QCOMPARE(changed.count(), 1);
    }

    // In a drawer: more than 10 items fill the stage height, 6 to 10 show six rows, fewer their natural
    // height.
    void drawerSizing_data()
    {
        // The counts sit on both sides of the limit: 10 is the last that shows six rows and 11 the
        // first that fills the stage. A row count of 0 means that no fixed number of rows is
        // requested.
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<int>("rows");
        QTest::newRow("5 items") << 5 << false << 0;
        QTest::newRow("10 items") << 10 << false << 6;
        QTest::newRow("11 items") << 11 << true << 0;
    }
    void drawerSizing()
    {
        QFETCH(int, items);
        QFETCH(bool, fill);
        QFETCH(int, rows);
        auto *p = new PickerListTitle(root.get());
        auto *drawer = new BottomDrawerPopUpContentManager(p);
        p->setPopUpContentManager(drawer);
        // The collection is a child of the picker and is deleted together with it.
        auto *data = new VariantListCollection(p);
        QVariantList list;
        for (int i = 0; i < items; ++i)
            list << QStringLiteral("item %1").arg(i);
        data->setItems(list);
        p->setDataProvider(data);
        p->setTitle(QStringLiteral("Heading"));
        showRoot();
        p->openList();
        QTRY_VERIFY(p->list()->isVisible());
        QCOMPARE(drawer->fillStageHeight(), fill);
        QCOMPARE(p->list()->requestedRowCount(), rows);
        // The title was set on the picker, so this shows that opening the list hands it on to the
        // drawer.
        QCOMPARE(drawer->title(), QStringLiteral("Heading"));
        p->closeList();
        QTRY_VERIFY(!p->isOpen());
    }

    void bottomBorderRow_dividerUnderTheBackground()
    {
        auto *row = new BottomBorderItemRenderer(root.get());
        row->setPaddingLeft(10);
        auto *line = new Quad(row);
        line->setQuadSize(QSizeF(50, 2));
        row->setBorderBottomSkin(line);
        row->setGeometry(0, 0, 200, 40);
        showRoot();
        // Only the height of the quad's own size survives. The row stretches it from the left
        // padding to the right edge, 200 - 10 = 190, and places it at the bottom, 40 - 2 = 38.
        QCOMPARE(line->geometry(), QRect(10, 38, 190, 2));
        // The QPointer turns null once the quad is deleted. The row deletes a replaced skin
        // itself, possibly only when events are processed, so callers must not keep using the old
        // pointer.
        QPointer<Quad> old = line;
        row->setBorderBottomSkin(new Quad(row));
        QTRY_VERIFY(!old);
    }
};

QTEST_MAIN(TstPickers)
#include "tst_pickers.moc"
