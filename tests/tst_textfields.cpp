// Text, text-area, spacer and line fields over their field elements, and the page's focus chain.
#include "Model.h"
#include "components/fields/editor/FocusController.h"
#include "components/fields/editor/LineField.h"
#include "components/fields/editor/SpacerField.h"
#include "components/fields/editor/TextAreaField.h"
#include "components/fields/editor/TextInputField.h"
#include "controller/LeadValidation.h"
#include "kit/Label.h"
#include "kit/ScrollContainer.h"
#include "kit/TextArea.h"
#include "kit/TextInput.h"
#include "platform/EmbeddedResources.h"
#include "support/TestEnv.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {
// Puts the fields into the nesting of a full sheet. The markup is inserted as it stands and must
// be well formed.
XmlElement sheet(const QString &fields)
{
    XmlElement e = XmlElement::parse(QStringLiteral("<sheet><cat><page><group><col>") + fields +
                                     QStringLiteral("</col></group></page></cat></sheet>"));
    // Stops at a typo in a test's markup, but only in builds where Q_ASSERT is active.
    Q_ASSERT(e);
    return e;
}

// Looks the field up by its id child, however deep it sits in the sheet.
XmlElement fieldOf(const XmlElement &doc, const QString &id)
{
    return doc.sub(Xml::findDescendant(doc.node(), "field", "id", id));
}

// The text goes into the attribute unescaped, so it must not contain quotation marks, ampersands
// or less-than signs.
QString caption(const QString &text)
{
    return QStringLiteral("<name><lang lang=\"en-GB\" value=\"%1\"/></name>").arg(text);
}

// Types any text, one key event per character.
void type(QWidget *w, const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        QString unit(text.at(i));
        // A character beyond U+FFFF takes two QChar units, like the emoji in typing_data(). Both
        // halves go into one event, and the increment skips the second.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            unit += text.at(++i);
        // The event carries its text with Key_unknown, so characters without a key code can be
        // typed too.
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, unit, Qt::NoModifier);
    }
}

// Goes by the label's style name. isVisibleTo() asks whether the label would show if the field
// did, so a hidden mandatory label does not count, and the window need not be visible.
bool showsMandatory(FormField *f)
{
    const auto labels = f->findChildren<Label *>();
    for (Label *l : labels)
        if (l->isVisibleTo(f) && l->hasStyleName(QStringLiteral("label-field-label-mandatory")))
            return true;
    return false;
}
} // namespace

class TstTextFields : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> page;

    // Has to be called before add(), which puts fields into this page's layout. A page from before
    // is destroyed.
    QWidget *newPage()
    {
        page = std::make_unique<QWidget>();
        page->resize(800, 1200);
        new QVBoxLayout(page.get());
        return page.get();
    }
    // addWidget() makes the page the field's parent, so the page deletes it. The exact type is
    // returned to give tests access to members such as input and area.
    template<class F> F *add(F *field)
    {
        page->layout()->addWidget(field);
        return field;
    }
    // Keyboard focus needs an active window; without one, the hasFocus() checks would fail. A
    // failed QVERIFY leaves just this helper, so the calling test runs on but is marked as failed.
    void showPage()
    {
        page->show();
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        Model::getInstance().init();
        // Assigned after init(), so this table is the one in use when the tests start.
        Model::getInstance().local = TestEnv::keyLocalization({QStringLiteral("validationError01"),
                                                               QStringLiteral("validationError02"),
                                                               QStringLiteral("validationError03")});
    }
    // Runs after the test function has returned, so fields still on the page die later than the
    // local FocusController or LeadValidation they were given.
    void cleanup() { page.reset(); }

    // What the element holds after typing into the control.
    void typing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("xml");
        const QString noValue =
            QStringLiteral("<field><id>t</id><type>TextInput</type><hint>x</hint></field>");
        // The element has no value yet. The new one goes behind hint, the last child, and not
        // directly behind type.
        QTest::newRow("appends value after the last child")
            << noValue << "A"
            << "<field><id>t</id><type>TextInput</type><hint>x</hint><value>A</value></field>";
        // The value keeps its place between id and type. The typed character lands after the old
        // text, so the caret has to stand at the end.
        QTest::newRow("replaces the value in place")
            << QStringLiteral("<field><id>t</id><value>old</value><type>TextInput</type></field>") << "!"
            << "<field><id>t</id><value>old!</value><type>TextInput</type></field>";
        // The ampersand must be escaped once in the XML, and the plus must stay a plus.
        QTest::newRow("plus, ampersand, umlaut, emoji")
            << noValue << QString::fromUtf8("+49 & ü 😀")
            << QString::fromUtf8(
                   "<field><id>t</id><type>TextInput</type><hint>x</hint><value>+49 &amp; ü 😀</value>"
                   "</field>");
        QTest::newRow("text area") << QStringLiteral("<field><id>t</id><type>TextArea</type></field>")
                                   << "a b"
                                   << "<field><id>t</id><type>TextArea</type><value>a b</value></field>";
    }
    void typing()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, xml);
        const XmlElement doc = sheet(field);
        const XmlElement el = fieldOf(doc, QStringLiteral("t"));
        newPage();
        FocusController fc;
        QWidget *target = nullptr;
        // The type child decides which control is built. Both kinds wrap an inner editor, and that
        // editor is what takes focus and key events.
        if (Xml::childText(el.node(), "type") == QLatin1String("TextArea")) {
            auto *f = add(new TextAreaField(el, {}, &fc));
            showPage();
            target = f->area->editor();
        } else {
            auto *f = add(new TextInputField(el, {}, &fc));
            showPage();
            target = f->input->editor();
        }
        target->setFocus();
        type(target, typed);
        // The serialized element may be indented, so line breaks and spaces are removed before
        // comparing. The expected text has no line breaks, so removing spaces is enough there.
        QCOMPARE(Xml::toString(el.node()).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                 QString(xml).remove(QLatin1Char(' ')));
    }

    void rebuiltControl_showsTheElement_andUpdateRereads()
    {
        const XmlElement doc =
            sheet(QStringLiteral("<field><id>t</id><type>TextInput</type><value>Anna</value></field>"));
        const XmlElement el = fieldOf(doc, QStringLiteral("t"));
        newPage();
        // A null focus controller is allowed; the field then belongs to no chain.
        auto *f = add(new TextInputField(el, {}, nullptr));
        showPage();
        QCOMPARE(f->input->text(), QStringLiteral("Anna"));
        // Changes the element behind the control's back. The control must show the new value after
        // update(), which here does more than a widget repaint, since it reads the element again.
        Xml::setChildText(el.node(), "value", QStringLiteral("Björn"));
        f->update();
        QCOMPARE(f->input->text(), QStringLiteral("Björn"));
    }

    void mandatoryCaption_followsTheRule()
    {
        const XmlElement doc =
            sheet(QStringLiteral("<field><id>t</id><type>TextInput</type>") + caption("Name") +
                  QStringLiteral("<mandatory>standard</mandatory></field>"));
        // Built from the same document as the field, so that both use the same ids. The lambda
        // below holds it by reference.
        LeadValidation rules(doc);
        newPage();
        auto *f = add(new TextInputField(
            fieldOf(doc, QStringLiteral("t")),
            [&](const QString &id) { return rules.getValidatorByFieldID(id); }, nullptr));
        showPage();
        // The caption is shown in capitals, whatever its spelling in the sheet.
        QCOMPARE(f->caption(), QStringLiteral("NAME"));
        QVERIFY(showsMandatory(f));
        f->input->editor()->setFocus();
        type(f->input->editor(), QStringLiteral("A"));
        QVERIFY(showsMandatory(f)); // too short
        // The mark shows for an empty value and for "A", and goes with "AB": this rule is met from
        // two characters on.
        type(f->input->editor(), QStringLiteral("B"));
        QVERIFY(!showsMandatory(f));
        QCOMPARE(rules.validators.first()->field, f);
        // The accessible name of the input is the caption.
        QCOMPARE(QAccessible::queryAccessibleInterface(f->input->editor())->text(QAccessible::Name),
                 QStringLiteral("NAME"));
        // Deleting the field must clear the validator's pointer to it, or the validator would keep
        // a dangling one. The widget also leaves the page's children, so cleanup() does not delete
        // it twice.
        delete f;
        QCOMPARE(rules.validators.first()->field, nullptr);
    }

    void noCaptionInTheLanguage_noCaptionHeight()
    {
        // The caption exists in French while the model runs in en-GB. The field is still
        // mandatory, but without a caption there is no place for the mark.
        const XmlElement doc = sheet(QStringLiteral("<field><id>t</id><type>TextInput</type>"
                                                    "<name><lang lang=\"fr-FR\" value=\"Nom\"/></name>"
                                                    "<mandatory>standard</mandatory></field>"));
        LeadValidation rules(doc);
        newPage();
        auto *f = add(new TextInputField(
            fieldOf(doc, QStringLiteral("t")),
            [&](const QString &id) { return rules.getValidatorByFieldID(id); }, nullptr));
        showPage();
        QVERIFY(f->caption().isEmpty());
        QVERIFY(!showsMandatory(f));
        // The input starts at the very top, so no space is kept for the missing caption.
        QCOMPARE(f->input->y(), 0);
    }

    void heights_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("height");
        // Without a height an area gets 500 units times the scale, here 500 * 2.0 = 1000.
        QTest::newRow("area without height")
            << "<field><id>t</id><type>TextArea</type></field>" << 2.0 << 1000;
        // A height of 0 counts as none given, so the default of 500 applies.
        QTest::newRow("area height 0")
            << "<field><id>t</id><type>TextArea</type><height>0</height></field>" << 1.0 << 500;
        // Heights of areas are scaled: 200 * 1.5 = 300.
        QTest::newRow("area height 200")
            << "<field><id>t</id><type>TextArea</type><height>200</height></field>" << 1.5 << 300;
        // -1 is a marker for one grid unit, worked out in the test because it depends on the
        // scale.
        QTest::newRow("spacer without height") << "<field><id>t</id><type>Spacer</type></field>" << 2.0 << -1;
        // A spacer's height is taken as it is, so 40 stays 40 at scale 2.0.
        QTest::newRow("spacer 40 unscaled")
            << "<field><id>t</id><type>Spacer</type><height>40</height></field>" << 2.0 << 40;
        // An empty height element is not the same as a missing one: it gives 0 and not a grid
        // unit.
        QTest::newRow("spacer empty height")
            << "<field><id>t</id><type>Spacer</type><height/></field>" << 2.0 << 0;
    }
    void heights()
    {
        QFETCH(QString, field);
        QFETCH(double, scale);
        QFETCH(int, height);
        Model &m = Model::getInstance();
        // Scale and grid unit live in the shared model, so the old values are kept and put back at
        // the end for the tests that follow.
        const double oldScale = m.SCALE;
        const int oldGrid = m.GRID_UNIT;
        m.SCALE = scale;
        // The two have to be changed together. At scale 2.0 the grid unit is 128, which is then
        // the height expected of the spacer without one.
        m.GRID_UNIT = int(64 * scale);
        const XmlElement doc = sheet(field);
        const XmlElement el = fieldOf(doc, QStringLiteral("t"));
        newPage();
        // The casts give both branches the same type, which the conditional operator needs.
        FormField *f = Xml::childText(el.node(), "type") == QLatin1String("Spacer")
                           ? static_cast<FormField *>(add(new SpacerField(el, {})))
                           : static_cast<FormField *>(add(new TextAreaField(el, {}, nullptr)));
        showPage();
        QCOMPARE(f->heightForWidth(600), height < 0 ? m.GRID_UNIT : height);
        m.SCALE = oldScale;
        m.GRID_UNIT = oldGrid;
    }

    void wideScreens_capTheInputAt2000()
    {
        const XmlElement doc = sheet(QStringLiteral("<field><id>t</id><type>TextInput</type>") +
                                     caption("Wide") + QStringLiteral("</field>"));
        // A host without a layout, so that the field keeps the width of 2500 set by hand.
        auto host = std::make_unique<QWidget>();
        auto *f = new TextInputField(fieldOf(doc, QStringLiteral("t")), {}, nullptr, host.get());
        host->resize(2600, 400);
        f->resize(2500, f->heightForWidth(2500));
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QCOMPARE(f->input->width(), 2000);
        // The cap holds for the input alone; the caption still spans the whole field.
        QCOMPARE(f->findChild<Label *>()->width(), 2500);
    }

    void line_isTwoUnitsHigh()
    {
        const XmlElement doc = sheet(QStringLiteral("<field><id>t</id><type>Line</type></field>"));
        newPage();
        auto *f = add(new LineField(fieldOf(doc, QStringLiteral("t")), {}));
        showPage();
        // The product is cut to an integer in the same way, so a fractional scale compares equal.
        QCOMPARE(f->heightForWidth(500), int(2 * Model::getInstance().SCALE));
    }

    // Return walks the chain in build order; the last one only loses the focus.
    void focusChain_walksAndEnds()
    {
        const XmlElement doc =
            sheet(QStringLiteral("<field><id>a</id><type>TextInput</type></field>"
                                 "<field><id>b</id><type>TextArea</type><height>50</height></field>"
                                 "<field><id>c</id><type>TextInput</type></field>"));
        newPage();
        FocusController fc;
        auto *a = add(new TextInputField(fieldOf(doc, "a"), {}, &fc));
        auto *b = add(new TextAreaField(fieldOf(doc, "b"), {}, &fc));
        auto *c = add(new TextInputField(fieldOf(doc, "c"), {}, &fc));
        showPage();
        // The fields joined the chain as they were constructed, so the order of the three lines
        // above is the order of the walk.
        QCOMPARE(fc.targets.size(), 3);
        a->input->editor()->setFocus();
        QTest::keyClick(a->input->editor(), Qt::Key_Return);
        QVERIFY(b->area->editor()->hasFocus());
        QTest::keyClick(b->area->editor(), Qt::Key_Return);
        QVERIFY(c->input->editor()->hasFocus());
        QVERIFY(b->area->text().isEmpty()); // return moved on instead of breaking the line
        QTest::keyClick(c->input->editor(), Qt::Key_Return);
        QVERIFY(!c->input->editor()->hasFocus());
        // The walk does not start again at the first field.
        QVERIFY(!a->input->editor()->hasFocus());
        // An input outside the chain counts as standing before the first.
        fc.next(nullptr);
        QVERIFY(a->input->editor()->hasFocus());
    }

    // The container scrolls so that the next field's bottom plus a grid unit meets the view's bottom, only
    // when that bottom lies below the first screen height.
    void focusChain_scrollsTheContainer_data()
    {
        QTest::addColumn<int>("spacer");
        QTest::addColumn<bool>("scrolls");
        // The view is 600 high. A spacer of 10 keeps the second input inside it, while one of 900
        // pushes it out.
        QTest::newRow("successor within the first screen") << 10 << false;
        QTest::newRow("successor further down") << 900 << true;
    }
    void focusChain_scrollsTheContainer()
    {
        QFETCH(int, spacer);
        QFETCH(bool, scrolls);
        const XmlElement doc =
            sheet(QStringLiteral("<field><id>a</id><type>TextInput</type></field>"
                                 "<field><id>s</id><type>Spacer</type><height>%1</height></field>"
                                 "<field><id>b</id><type>TextInput</type></field>")
                      .arg(spacer));
        auto con = std::make_unique<ScrollContainer>();
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        // Without margins and spacing, the positions depend on the field heights alone.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Given the container, the controller can scroll it as well as move the focus.
        FocusController fc(con.get());
        auto *a = new TextInputField(fieldOf(doc, "a"), {}, &fc);
        auto *b = new TextInputField(fieldOf(doc, "b"), {}, &fc);
        layout->addWidget(a);
        layout->addWidget(new SpacerField(fieldOf(doc, "s"), {}));
        layout->addWidget(b);
        // Room below the last input, so the container can scroll as far as the rule asks.
        layout->addWidget(new SpacerField(fieldOf(doc, "tail"), {}));
        con->setContent(content);
        con->resize(400, 600);
        con->show();
        QApplication::setActiveWindow(con.get());
        QVERIFY(QTest::qWaitForWindowActive(con.get()));
        a->input->editor()->setFocus();
        QTest::keyClick(a->input->editor(), Qt::Key_Return);
        QVERIFY(b->input->editor()->hasFocus());
        // The bottom of b, less the view's height, plus a grid unit. If the bottom were at 1000
        // and the unit 64, this would give 1000 - 600 + 64 = 464.
        const int expected =
            b->positionInForm() + b->height() - con->height() + Model::getInstance().GRID_UNIT;
        // Scrolling may be animated, so the position gets up to three seconds and may be off by
        // less than one pixel. In the row that does not scroll, the condition holds at once.
        QTRY_VERIFY_WITH_TIMEOUT(!scrolls || qAbs(con->verticalScrollPosition() - expected) < 1, 3000);
        if (!scrolls) {
            // Gives an unwanted scroll time to begin; checked straight away, the position would be
            // 0 in any case.
            QTest::qWait(600);
            QCOMPARE(con->verticalScrollPosition(), 0.0);
        }
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstTextFields)
#include "tst_textfields.moc"
