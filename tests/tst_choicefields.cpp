// Toggle, radio, checkbox and auto-complete fields: what the field element holds after each user action.
#include "Model.h"
#include "components/fields/editor/AutoCompleteField.h"
#include "components/fields/editor/CheckBox.h"
#include "components/fields/editor/CheckBoxGroupField.h"
#include "components/fields/editor/FocusController.h"
#include "components/fields/editor/RadioBox.h"
#include "components/fields/editor/RadioGroupField.h"
#include "components/fields/editor/ToggleField.h"
#include "components/renderer/BottomBorderItemRenderer.h"
#include "controller/LeadValidation.h"
#include "kit/AutoComplete.h"
#include "kit/Label.h"
#include "kit/List.h"
#include "kit/ToggleGroup.h"
#include "kit/ToggleSwitch.h"
#include "platform/EmbeddedResources.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {
// Label and extra are inserted as raw XML, so they must not contain unescaped markup characters by
// accident; extra is how an option gets a stored value. The three arguments are filled in
// together, so a "%1" inside a label would stay as it is.
QString option(const QString &id, const QString &label, const QString &extra = QString())
{
    return QStringLiteral("<option><id>%1</id><name><lang lang=\"en-GB\" value=\"%2\"/></name>%3</option>")
        .arg(id, label, extra);
}

XmlElement element(const QString &xml)
{
    XmlElement e = XmlElement::parse(xml);
    Q_ASSERT(e);
    return e;
}

// Drops line breaks and pairs of spaces, so that indented output can be compared with literals
// written on one line. Text with two spaces in a row would lose them as well, so both sides of a
// comparison need the same treatment or no such text.
QString flat(const XmlElement &e)
{
    return Xml::toString(e.node()).remove(QLatin1Char('\n')).remove(QStringLiteral("  "));
}

// The "%1" near the end stays open for the stored value: RADIO.arg("<value>1</value>") gives a
// field whose second option is selected, and an empty argument one without a value.
const QString RADIO = QStringLiteral("<field><id>r</id><type>RadioGroup</type><options>") +
                      option("a", "Alpha") + option("b", "Beta") + QStringLiteral("</options>%1</field>");
// Option a starts with a stored "false" and option b with no value at all, so both forms of an
// unticked box occur.
const QString BOXES = QStringLiteral("<field><id>c</id><type>CheckboxGroup</type><options>") +
                      option("a", "Alpha", "<value>false</value>") + option("b", "Beta") +
                      QStringLiteral("</options></field>");
} // namespace

class TstChoiceFields : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> host;

    // Puts the field into a new host window and waits until it is on screen. The host owns the
    // field, and replacing the host deletes the previous one together with its field, so a test
    // must not use an earlier field after calling this again.
    template<class F> F *show(F *field)
    {
        host = std::make_unique<QWidget>();
        field->setParent(host.get());
        host->resize(700, 900);
        field->resize(700, 800);
        host->show();
        // QVERIFY contains a bare return, which would not compile in a function that returns a
        // pointer; the lambda gives it a void function to leave. A failure is recorded, but show()
        // still goes on and returns the field.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(host.get())); }();
        return field;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        Model::getInstance().init();
        // Has to follow init() so that these texts are the ones in place when the fields are
        // built.
        Model::getInstance().local = TestEnv::keyLocalization(
            {QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("validationError01")});
    }
    void cleanup() { host.reset(); }

    void toggle_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("afterTap");
        QTest::newRow("absent is off") << "" << false << "<value>true</value>";
        QTest::newRow("true is on") << "<value>true</value>" << true << "<value>false</value>";
        // Only the exact text "true" counts as on, so this value shows as off and the tap writes
        // "true" in lower case.
        QTest::newRow("TRUE is off") << "<value>TRUE</value>" << false << "<value>true</value>";
    }
    void toggle()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        QFETCH(QString, afterTap);
        const XmlElement e =
            element(QStringLiteral("<field><id>t</id><type>ToggleSwitch</type>%1</field>").arg(value));
        // Taken before the field exists, so anything its constructor wrote into the element would
        // show in the comparison below.
        const QString before = flat(e);
        auto *f = show(new ToggleField(e, {}));
        QCOMPARE(f->toggle->isSelected(), on);
        QCOMPARE(flat(e), before); // untouched writes nothing
        // The localisation holds "[yes]"; the switch shows it in capitals.
        QCOMPARE(f->toggle->onText(), QStringLiteral("[YES]"));
        QCOMPARE(f->toggle->width(), int(160 * Model::getInstance().SCALE));
        QTest::mouseClick(f->toggle, Qt::LeftButton);
        QCOMPARE(flat(e),
                 QStringLiteral("<field><id>t</id><type>ToggleSwitch</type>%1</field>").arg(afterTap));
    }

    void toggle_refreshOfEmptiedValueWritesFalse()
    {
        const XmlElement e =
            element(QStringLiteral("<field><id>t</id><type>ToggleSwitch</type><value>true</value></field>"));
        auto *f = show(new ToggleField(e, {}));
        // The value is emptied from outside while the switch still stands at on. update() has to
        // take up the change and leaves an explicit "false" rather than an empty value.
        Xml::setChildText(e.node(), "value", QString());
        f->update();
        QCOMPARE(Xml::childText(e.node(), "value"), QStringLiteral("false"));
    }

    void radio_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("tap");
        QTest::addColumn<QString>("after");
        // The value is the index of the option, counted from 0, and the id of that option is
        // stored beside it: tapping index 1 gives value 1 and id b.
        QTest::newRow("none shown, first tap writes 0")
            << "" << -1 << 0 << "<value>0</value><selectedOptionID>a</selectedOptionID>";
        QTest::newRow("stored 1, tap first")
            << "<value>1</value>" << 1 << 0 << "<value>0</value><selectedOptionID>a</selectedOptionID>";
        // With two options only 0 and 1 are valid, so 7 selects nothing (-1); the next tap
        // replaces it as usual.
        QTest::newRow("out of range shows none")
            << "<value>7</value>" << -1 << 1 << "<value>1</value><selectedOptionID>b</selectedOptionID>";
    }
    void radio()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, tap);
        QFETCH(QString, after);
        const XmlElement e = element(RADIO.arg(stored));
        auto *f = show(new RadioGroupField(e, {}));
        QCOMPARE(f->tg->selectedIndex(), shown);
        // The boxes are expected in the order of the options, since tap is used as an index into
        // this list; the label check below confirms it for the second one.
        const auto boxes = f->findChildren<RadioBox *>();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1]->label(), QStringLiteral("Beta"));
        QTest::mouseClick(boxes[tap], Qt::LeftButton);
        // The expected element comes from the same template, so the whole field is compared and
        // any further change to it would be noticed.
        QCOMPARE(flat(e), flat(element(RADIO.arg(after))));
    }

    void radio_outsideClearingWritesMinusOne()
    {
        const XmlElement e = element(RADIO.arg("<value>1</value><selectedOptionID>b</selectedOptionID>"));
        auto *f = show(new RadioGroupField(e, {}));
        // Only the value is emptied and the id b is left in place; update() has to clear the id
        // too, so that the two do not contradict each other.
        Xml::setChildText(e.node(), "value", QString());
        f->update();
        QCOMPARE(Xml::childText(e.node(), "value"), QStringLiteral("-1"));
        QCOMPARE(Xml::childText(e.node(), "selectedOptionID"), QString());
        QCOMPARE(f->tg->selectedIndex(), -1);
    }

    void checkboxes_writeEachOptionAndRevalidate()
    {
        // The validation rules are built from a whole sheet, so the field is wrapped in one. It
        // also gets a mandatory rule and a name, added to a copy because BOXES is shared.
        const XmlElement doc =
            element(QStringLiteral("<sheet><cat><page>") +
                    QString(BOXES).replace("<id>c</id>", "<id>c</id><mandatory>standard</mandatory>"
                                                         "<name><lang lang=\"en-GB\" value=\"Pick\"/>"
                                                         "</name>") +
                    QStringLiteral("</page></cat></sheet>"));
        LeadValidation rules(doc);
        // The field works on a node of the document the rules were built from, so a tick it writes
        // is seen when the rules are evaluated again.
        const XmlElement e = doc.sub(Xml::findDescendant(doc.node(), "field", "id", "c"));
        auto *f = show(
            new CheckBoxGroupField(e, [&](const QString &id) { return rules.getValidatorByFieldID(id); }));
        // Looks the labels up anew at each call, so it also works if the field replaces them.
        // isVisibleTo() asks whether a label would be visible within the field, whatever the state
        // of the window.
        auto mandatoryShown = [&] {
            for (Label *l : f->findChildren<Label *>())
                if (l->isVisibleTo(f) && l->hasStyleName(QStringLiteral("label-field-label-mandatory")))
                    return true;
            return false;
        };
        QVERIFY(mandatoryShown());
        const auto boxes = f->findChildren<CheckBox *>();
        QCOMPARE(boxes.size(), 2);
        // Option b has no value yet. The tick goes into the option's own element, and one ticked
        // box is enough to satisfy the mandatory rule.
        QTest::mouseClick(boxes[1], Qt::LeftButton);
        QCOMPARE(Xml::childText(boxes[1]->data.node(), "value"), QStringLiteral("true"));
        QVERIFY(!mandatoryShown());
        // Ticking and unticking leaves "false", not an absent value.
        QTest::mouseClick(boxes[1], Qt::LeftButton);
        QCOMPARE(Xml::childText(boxes[1]->data.node(), "value"), QStringLiteral("false"));
        QVERIFY(mandatoryShown());
        // The field's own value is never written.
        QVERIFY(!e.node().child("value"));
    }

    // The box stays 64 design units square at the left; a wrapped label makes the row taller, box centred.
    void boxRows_growWithTheirLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("taller");
        QTest::newRow("short label") << "Yes" << false;
        // Each of the 40 letters is replaced by "word ", which gives 200 characters, far too many
        // for one line in the 300 pixels used below.
        QTest::newRow("wrapped label")
            << QString(40, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")) << true;
    }
    void boxRows_growWithTheirLabel()
    {
        QFETCH(QString, label);
        QFETCH(bool, taller);
        const XmlElement e = element(QStringLiteral("<field><id>c</id><type>CheckboxGroup</type><options>") +
                                     option("a", label) + QStringLiteral("</options></field>"));
        auto *f = show(new CheckBoxGroupField(e, {}));
        CheckBox *box = f->findChildren<CheckBox *>().first();
        box->setLabelWordWrap(true);
        const int side = int(64 * Model::getInstance().SCALE);
        const int h = box->heightForWidth(300);
        QCOMPARE(h > side, taller);
        QVERIFY(h >= side);
        // Where the box goes: at the top beside a short label, lifted to the middle of a tall one.
        box->resize(300, h);
        const double s = Model::getInstance().SCALE;
        const QRectF skin = box->placement(QRectF(0, 0, 300, h)).skin;
        QCOMPARE(skin.width(), double(side));
        // A tall row has the skin's top 34 units above its middle. At a scale of 1 and a height of
        // 200 that is 100 - 34 = 66, so the 64-unit box reaches from 66 to 130.
        QCOMPARE(skin.top(), taller ? h / 2.0 - 34 * s : 0.0);
    }

    void autoComplete_offersOptionTextsAndWritesWhatIsTyped()
    {
        const XmlElement e = element(QStringLiteral("<field><id>a</id><type>AutoFulfill</type><options>") +
                                     option("1", "Berlin") + option("2", "Bern") + option("3", "Oberursel") +
                                     QStringLiteral("</options></field>"));
        FocusController fc;
        auto *f = show(new AutoCompleteField(e, {}, &fc));
        // A widget gets the keyboard focus only in an active window, so this has to come before
        // setFocus().
        QApplication::setActiveWindow(host.get());
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        QCOMPARE(fc.targets.size(), 1);
        f->input->editor()->setFocus();
        QTest::keyClicks(f->input->editor(), QStringLiteral("Ber"));
        QCOMPARE(Xml::childText(e.node(), "value"), QStringLiteral("Ber"));
        // Oberursel contains "ber" too, but inside the word and in lower case, and it is not
        // offered.
        QCOMPARE(f->input->suggestions(), (QStringList{"Berlin", "Bern"}));
        QVERIFY(qobject_cast<BottomBorderItemRenderer *>(f->input->suggestionList()->itemRendererAt(0)));
        // The finished text matches none of the options and is stored all the same: the options
        // are suggestions, not a limit on what can be entered.
        QTest::keyClicks(f->input->editor(), QStringLiteral("lin!"));
        QCOMPARE(Xml::childText(e.node(), "value"), QStringLiteral("Berlin!"));
        // The change now comes from outside, and update() has to bring it into the input in place
        // of the typed text.
        Xml::setChildText(e.node(), "value", QStringLiteral("Bern"));
        f->update();
        QCOMPARE(f->input->text(), QStringLiteral("Bern"));
    }
};

QTEST_MAIN(TstChoiceFields)
#include "tst_choicefields.moc"
