// The mandatory rules of a lead form, driven from field elements alone (no widgets).
#include "utils/validators/CheckboxValidator.h"
#include "utils/validators/DateValidator.h"
#include "utils/validators/InputValidator.h"
#include "utils/validators/ParentHelperValidator.h"
#include "utils/validators/PickerListValidator.h"
#include "utils/validators/RadiogroupValidator.h"
#include "utils/validators/RelationValidator.h"
#include "utils/validators/ValidatorGroup.h"
#include "utils/validators/ValidatorTarget.h"

#include "support/TestEnv.h"

#include <QtTest>
#include <memory>

namespace {
// A live control stand-in that records what the rules asked of it.
struct RecordingTarget : ValidatorTarget
{
    // Keeps the argument of each call in order, so comparing it with a one-entry list checks both
    // the verdict and that the label was updated exactly once.
    QList<bool> labels;
    int updates = 0;
    void updateLabel(bool valid) override { labels << valid; }
    void update() override { ++updates; }
};

XmlElement field(const QString &xml)
{
    XmlElement e = XmlElement::parse(xml);
    Q_ASSERT(e);
    return e;
}

// A null pointer leaves the value element out, while a pointer to an empty text writes the element
// without content; the rules are tested against both. The text is escaped so that a character such
// as & or < in it cannot break the XML.
XmlElement valueField(const QString &type, const QString *value)
{
    QString xml = QStringLiteral("<field><id>f</id><type>%1</type>").arg(type);
    if (value)
        xml += QStringLiteral("<value>%1</value>").arg(value->toHtmlEscaped());
    return field(xml + QStringLiteral("</field>"));
}

std::unique_ptr<FieldValidator> makeKind(const QString &kind)
{
    if (kind == QLatin1String("input"))
        return std::make_unique<InputValidator>();
    if (kind == QLatin1String("picker"))
        return std::make_unique<PickerListValidator>();
    if (kind == QLatin1String("radio"))
        return std::make_unique<RadiogroupValidator>();
    if (kind == QLatin1String("date"))
        return std::make_unique<DateValidator>();
    return {};
}
} // namespace

// Validators, groups, relations and controls refer to each other by plain pointers here, so the
// tests keep them as locals or in local containers that live until the last check.
class TstValidators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnv::isolate(); }

    void valueRules_data()
    {
        // minLength reaches input validators only. The error column is the expected message on
        // passing rows as well: an input clears it on success, while dropdown, radio and date keep
        // "required". Whether a field passed can therefore be told from valid alone, not from the
        // message.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("error");

        QTest::newRow("input: empty is required") << "input" << 2 << true << "" << false << "required";
        QTest::newRow("input: absent value is required")
            << "input" << 2 << false << "" << false << "required";
        QTest::newRow("input: one letter too short") << "input" << 2 << true << "A" << false << "short";
        QTest::newRow("input: two letters pass") << "input" << 2 << true << "AB" << true << "";
        // A minimum length of 0 does not make the field optional: the required rule applies apart
        // from the length rule.
        QTest::newRow("input: min 0 still needs text") << "input" << 0 << true << "" << false << "required";
        QTest::newRow("scanner: min 1 any text") << "input" << 1 << true << "x" << true << "";
        // One emoji is two 16-bit units.
        QTest::newRow("input: length in 16-bit units")
            << "input" << 2 << true << QString::fromUtf8("😀") << true << "";
        // A dropdown value is read as a 32-bit integer and passes from 1 upwards. The fraction is
        // dropped, so 0.9 becomes 0 and fails while 1.5 becomes 1 and passes; text that is not a
        // number counts as 0.
        QTest::newRow("dropdown: first option is nothing")
            << "picker" << 0 << true << "0" << false << "required";
        QTest::newRow("dropdown: -1 is nothing") << "picker" << 0 << true << "-1" << false << "required";
        QTest::newRow("dropdown: empty") << "picker" << 0 << true << "" << false << "required";
        QTest::newRow("dropdown: 2 passes, error text kept")
            << "picker" << 0 << true << "2" << true << "required";
        QTest::newRow("dropdown: fraction cut to 0") << "picker" << 0 << true << "0.9" << false << "required";
        QTest::newRow("dropdown: fraction cut to 1") << "picker" << 0 << true << "1.5" << true << "required";
        QTest::newRow("dropdown: not a number is 0") << "picker" << 0 << true << "abc" << false << "required";
        // 4294967297 is 2^32 + 1, whose low 32 bits are 1, so it passes. 2147483648 on the next
        // row sets only the sign bit and reads as -2147483648, which is below 1 and fails.
        QTest::newRow("dropdown: 2^32+1 wraps to 1")
            << "picker" << 0 << true << "4294967297" << true << "required";
        QTest::newRow("dropdown: 2^31 wraps negative")
            << "picker" << 0 << true << "2147483648" << false << "required";
        // A radio group passes from 0 upwards, unlike the dropdown. That is why text that counts
        // as 0 passes here but fails in the dropdown rows.
        QTest::newRow("radio: 0 passes") << "radio" << 0 << true << "0" << true << "required";
        QTest::newRow("radio: -1 fails") << "radio" << 0 << true << "-1" << false << "required";
        QTest::newRow("radio: empty fails") << "radio" << 0 << true << "" << false << "required";
        QTest::newRow("radio: text counts as 0") << "radio" << 0 << true << "x" << true << "required";
        QTest::newRow("date: set passes")
            << "date" << 0 << true << "2026-12-27T10:00:00-00:00" << true << "required";
        QTest::newRow("date: empty fails") << "date" << 0 << true << "" << false << "required";
    }
    void valueRules()
    {
        QFETCH(QString, kind);
        QFETCH(int, minLength);
        QFETCH(bool, hasValue);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QFETCH(QString, error);

        auto v = makeKind(kind);
        QVERIFY(v);
        v->source = valueField(QStringLiteral("X"), hasValue ? &value : nullptr);
        v->sourceName = QStringLiteral("Name");
        v->sourcePageIndex = 3;
        v->sourcePageName = QStringLiteral("Page");
        v->requiredError = QStringLiteral("required");
        // Of the kinds tested here only the input has a minimum length and a message for it. For
        // the others the cast gives null and the column is ignored.
        if (auto *input = dynamic_cast<InputValidator *>(v.get())) {
            input->minLength = quint32(minLength);
            input->tooShortError = QStringLiteral("short");
        }
        const auto r = v->validate();
        QVERIFY(r);
        QCOMPARE(r->valid, valid);
        QCOMPARE(r->errorMsg, error);
        QCOMPARE(r->source, v->source);
        QCOMPARE(r->sourceName, QStringLiteral("Name"));
        QCOMPARE(r->sourcePageIndex, 3);
        QCOMPARE(r->sourcePageName, QStringLiteral("Page"));

        // An override makes any value valid and carries no error text.
        v->validationOverride = true;
        // Runs the same validator again on the same value, so rows that failed above must now
        // pass. The message is dropped even for the kinds that keep it on an ordinary pass.
        const auto o = v->validate();
        QVERIFY(o->valid);
        QVERIFY(o->errorMsg.isEmpty());
    }

    // Without a source element there is no field to judge, so the result itself is empty, which is
    // neither valid nor invalid. Callers have to test for that before reading it.
    void noSource_givesNoResult()
    {
        InputValidator v;
        QVERIFY(!v.validate());
    }

    void checkbox_data()
    {
        // Each entry is the value of one option. A single exact, lower-case "true" is enough, and
        // a group without options fails like one with nothing ticked.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("valid");
        QTest::newRow("none ticked") << QStringList{"false", "false"} << false;
        QTest::newRow("one ticked") << QStringList{"false", "true"} << true;
        QTest::newRow("upper case does not count") << QStringList{"TRUE"} << false;
        QTest::newRow("a digit does not count") << QStringList{"1"} << false;
        QTest::newRow("no options") << QStringList{} << false;
    }
    void checkbox()
    {
        QFETCH(QStringList, values);
        QFETCH(bool, valid);
        QString xml = QStringLiteral("<field><id>c</id><type>CheckboxGroup</type><options>");
        for (int i = 0; i < values.size(); ++i)
            xml += QStringLiteral("<option><id>o%1</id><value>%2</value></option>").arg(i).arg(values[i]);
        CheckboxValidator v;
        v.source = field(xml + QStringLiteral("</options></field>"));
        v.requiredError = QStringLiteral("required");
        const auto r = v.validate();
        QCOMPARE(r->valid, valid);
        QCOMPARE(r->errorMsg, QStringLiteral("required"));
    }

    // A linked card with an image file name makes up for a missing text or dropdown choice, but
    // not for a radio group or a date. Each validator gets a value that its own rule rejects, so a
    // pass can only come from the card.
    void cardImage_overridesTextAndDropdownOnly()
    {
        XmlElement card =
            field(QStringLiteral("<field><type>card</type><imageFileName>1.jpg</imageFileName></field>"));
        const QString empty;
        for (const QString &kind : {QStringLiteral("input"), QStringLiteral("picker"),
                                    QStringLiteral("radio"), QStringLiteral("date")}) {
            auto v = makeKind(kind);
            v->source = valueField(QStringLiteral("X"), &empty);
            v->requiredError = QStringLiteral("required");
            v->linkedFieldData = card;
            const bool overrides = kind == QLatin1String("input") || kind == QLatin1String("picker");
            QCOMPARE(v->validate()->valid, overrides);
            // The error text stays as the rule left it.
            QCOMPARE(v->validate()->errorMsg, QStringLiteral("required"));
        }
        // Deleting the card image ends the override.
        InputValidator v;
        v.source = valueField(QStringLiteral("TextInput"), &empty);
        v.linkedFieldData = card;
        QVERIFY(v.validate()->valid);
        // The name is removed through card, and v is not touched between the two checks. For v to
        // notice, its linkedFieldData must refer to the same XML and be read afresh on each
        // validate().
        Xml::setChildText(card.node(), "imageFileName", QString());
        QVERIFY(!v.validate()->valid);
    }

    // A name and a source are set, yet the result leaves both out. It is valid although the field
    // has no value at all, which the group tests below have to allow for.
    void parentHelper_alwaysValidWithoutNames()
    {
        ParentHelperValidator v;
        v.source = valueField(QStringLiteral("Dropdown"), nullptr);
        v.sourceName = QStringLiteral("Parent");
        const auto r = v.validate();
        QVERIFY(r->valid);
        QVERIFY(r->sourceName.isEmpty());
        QVERIFY(!r->source);
    }

    void group_data()
    {
        // A group fails only when its parent field holds the option's index, it has members, and
        // none of them is valid. When no option names the group it does not apply, even though the
        // two compared texts are then equal.
        QTest::addColumn<QString>("parentValue");
        QTest::addColumn<QString>("optionIndex");
        QTest::addColumn<QStringList>("memberValues");
        QTest::addColumn<bool>("valid");
        QTest::newRow("parent not on the option") << "1"
                                                  << "2" << QStringList{"", ""} << true;
        QTest::newRow("option chosen, all empty") << "2"
                                                  << "2" << QStringList{"", ""} << false;
        QTest::newRow("option chosen, one filled") << "2"
                                                   << "2" << QStringList{"", "Müller"} << true;
        QTest::newRow("no option names the group") << ""
                                                   << "" << QStringList{"", ""} << true;
        QTest::newRow("option chosen, no members") << "2"
                                                   << "2" << QStringList{} << true;
    }
    void group()
    {
        QFETCH(QString, parentValue);
        QFETCH(QString, optionIndex);
        QFETCH(QStringList, memberValues);
        QFETCH(bool, valid);

        ValidatorGroup g;
        g.sourceName = QStringLiteral("grp");
        g.sourcePageIndex = 1;
        g.sourcePageName = QStringLiteral("First page");
        g.parentSource = valueField(QStringLiteral("Dropdown"), &parentValue);
        g.parentOptionIndex = optionIndex;
        ParentHelperValidator helper;
        RecordingTarget helperControl;
        helper.field = &helperControl;
        // The helper always reports valid, yet the row with the option chosen and all members
        // empty must fail. So the group must not count the helper as a filled member, while it
        // still has to update the helper's label.
        g.validators << &helper;
        // g.validators and the field pointers hold plain addresses. Behind unique_ptr the objects
        // stay where they are when a vector grows or a pointer is moved in, so those addresses
        // remain good.
        std::vector<std::unique_ptr<InputValidator>> members;
        std::vector<std::unique_ptr<RecordingTarget>> controls;
        for (const QString &value : memberValues) {
            auto m = std::make_unique<InputValidator>();
            m->source = valueField(QStringLiteral("TextInput"), &value);
            m->group = &g;
            auto c = std::make_unique<RecordingTarget>();
            m->field = c.get();
            g.validators << m.get();
            members.push_back(std::move(m));
            controls.push_back(std::move(c));
        }
        // A member without a live control is still decided, and no control is touched for it.
        if (!members.empty())
            members.front()->field = nullptr;

        const ValidatorResult r = g.validate();
        QCOMPARE(r.valid, valid);
        QCOMPARE(r.sourceName, QStringLiteral("grp"));
        QCOMPARE(r.sourcePageIndex, 1);
        QCOMPARE(r.sourcePageName, QStringLiteral("First page"));
        QVERIFY(!r.source);
        // Starts at 1 because the first member's control was detached above. A label is told the
        // group's verdict, not its own member's: in the first data row the second member is empty,
        // but its label gets true because the group does not apply.
        for (size_t i = 1; i < controls.size(); ++i)
            QCOMPARE(controls[i]->labels, QList<bool>{valid});
        if (!controls.empty())
            QVERIFY(controls.front()->labels.isEmpty());
        QCOMPARE(helperControl.labels, QList<bool>{valid});
    }

    // With no parent field there is no option to compare, so the members alone decide. The group
    // holds the address of a, so the new source counts without adding a again.
    void group_withoutParentAlwaysApplies()
    {
        const QString empty;
        const QString filled = QStringLiteral("x");
        ValidatorGroup g;
        InputValidator a;
        a.source = valueField(QStringLiteral("TextInput"), &empty);
        g.validators << &a;
        QVERIFY(!g.validate().valid);
        a.source = valueField(QStringLiteral("TextInput"), &filled);
        QVERIFY(g.validate().valid);
    }

    void group_memberOverrideMakesItValid()
    {
        const QString two = QStringLiteral("2");
        const QString empty;
        ValidatorGroup g;
        g.parentSource = valueField(QStringLiteral("Dropdown"), &two);
        g.parentOptionIndex = two;
        InputValidator a, b;
        a.source = valueField(QStringLiteral("TextInput"), &empty);
        b.source = valueField(QStringLiteral("TextInput"), &empty);
        g.validators << &a << &b;
        QVERIFY(!g.validate().valid);
        // b stays empty; the override alone makes it valid, and one valid member carries the group
        // although a still fails.
        b.validationOverride = true;
        QVERIFY(g.validate().valid);
    }

    void relation_data()
    {
        // In mode "activate" a listed choice clears the override, making the target mandatory, and
        // any other state sets it; "deactivate" works the other way round. The first seven rows
        // start from the opposite of the expected override, so a rule that did nothing would fail
        // them. The two text rows start from the expected value, because there nothing may change.
        QTest::addColumn<QString>("sourceXml");
        QTest::addColumn<QString>("relationValue");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("startOverride");
        QTest::addColumn<bool>("override");

        const QString dropdown = QStringLiteral(
            "<field><id>s</id><type>Dropdown</type><selectedOptionID>%1</selectedOptionID></field>");
        const QString radio = QStringLiteral(
            "<field><id>s</id><type>RadioGroup</type><selectedOptionID>%1</selectedOptionID></field>");
        // Both options have the id yes and the second is always ticked. With false in the first, a
        // search through all options would still find a match and the unticked row would fail.
        const QString boxes = QStringLiteral(
            "<field><id>s</id><type>CheckboxGroup</type><options>"
            "<option><id>yes</id><value>%1</value></option><option><id>yes</id><value>true</value></option>"
            "</options></field>");
        QTest::newRow("activate, nothing chosen: exempt") << dropdown.arg("") << ""
                                                          << "activate" << false << true;
        QTest::newRow("activate, listed chosen: mandatory") << dropdown.arg("yes") << ""
                                                            << "activate" << true << false;
        QTest::newRow("activate, other chosen: exempt") << dropdown.arg("no") << ""
                                                        << "activate" << false << true;
        QTest::newRow("other mode, listed chosen: exempt") << radio.arg("yes") << ""
                                                           << "deactivate" << false << true;
        QTest::newRow("other mode, other chosen: mandatory") << radio.arg("no") << ""
                                                             << "deactivate" << true << false;
        QTest::newRow("checkbox ticked matches value") << boxes.arg("true") << "true"
                                                       << "deactivate" << false << true;
        // Only the first option of the listed id decides.
        QTest::newRow("checkbox unticked ends the match") << boxes.arg("false") << "true"
                                                          << "deactivate" << true << false;
        // The selected id is on the list, so in this mode a match would set the override. It stays
        // false because the rule does not read a choice from a text field.
        QTest::newRow("text source never changes it")
            << QStringLiteral(
                   "<field><id>s</id><type>TextInput</type><selectedOptionID>yes</selectedOptionID></field>")
            << ""
            << "deactivate" << false << false;
        QTest::newRow("text source keeps a set override")
            << QStringLiteral("<field><id>s</id><type>TextInput</type></field>") << ""
            << "activate" << true << true;
    }
    void relation()
    {
        QFETCH(QString, sourceXml);
        QFETCH(QString, relationValue);
        QFETCH(QString, mode);
        QFETCH(bool, startOverride);
        QFETCH(bool, override);

        // Has to live through both runs: the relation's options are pugixml node handles, which
        // point into a document without keeping it alive.
        XmlElement rel = field(QStringLiteral("<mandatory_field_relation><options><option>yes</option>"
                                              "<option>maybe</option></options></mandatory_field_relation>"));
        InputValidator target;
        target.validationOverride = startOverride;
        RecordingTarget control;
        target.field = &control;
        RelationValidator rv;
        rv.source = field(sourceXml);
        ValidatorRelation r;
        for (pugi::xml_node o : rel.node().child("options").children("option"))
            r.options << o;
        r.value = relationValue;
        r.mode = mode;
        r.childValidator = &target;
        rv.relations << r;

        rv.validate();
        QCOMPARE(target.validationOverride, override);
        // The control is refreshed once per run in every row, also where a text source leaves the
        // override as it was.
        QCOMPARE(control.updates, 1);

        // Without a live control the rule is still decided.
        target.field = nullptr;
        target.validationOverride = startOverride;
        rv.validate();
        QCOMPARE(target.validationOverride, override);
        QCOMPARE(control.updates, 1);
    }

    // Two fields whose relations target each other: refreshing one control runs the other's relations, which
    // refresh the first again. The run is cut where it comes back, and both overrides are still decided.
    void relation_cycleIsCutOnce()
    {
        // Refreshing this control runs the relations of its own field, which is how one validate()
        // call can lead back to itself.
        struct Control : ValidatorTarget
        {
            RelationValidator *relations = nullptr;
            int updates = 0;
            void updateLabel(bool) override {}
            void update() override
            {
                ++updates;
                relations->validate();
            }
        };
        XmlElement rel = field(QStringLiteral("<r><options><option>yes</option></options></r>"));
        const QString xml = QStringLiteral(
            "<field><id>%1</id><type>Dropdown</type><selectedOptionID>yes</selectedOptionID></field>");
        InputValidator va, vb;
        RelationValidator ra, rb;
        Control ca, cb;
        ca.relations = &ra;
        cb.relations = &rb;
        va.field = &ca;
        vb.field = &cb;
        ra.source = field(xml.arg("a"));
        rb.source = field(xml.arg("b"));
        // The mode is not "activate", so a match sets the override. Both fields have yes selected
        // and both relations list yes, so each one exempts its target.
        ValidatorRelation toB{{rel.node().child("options").child("option")}, {}, QStringLiteral("x"), &vb};
        ValidatorRelation toA{{rel.node().child("options").child("option")}, {}, QStringLiteral("x"), &va};
        ra.relations << toB;
        rb.relations << toA;

        TestEnv::clearLog();
        // ra sets the override of vb and refreshes cb, which runs rb; that sets the override of va
        // and refreshes ca, which calls ra again. There the run is cut and logged, so each control
        // ends with one update.
        ra.validate();
        QVERIFY(vb.validationOverride);
        QVERIFY(va.validationOverride);
        QCOMPARE(cb.updates, 1);
        QCOMPARE(ca.updates, 1);
        QVERIFY(TestEnv::logText().contains(QStringLiteral("relations of field a form a cycle")));
        // A later run is not refused by the earlier one.
        ra.validate();
        // Whatever marks ra as running must be released when its outer run ends; if it stayed set,
        // this count would remain at 1.
        QCOMPARE(cb.updates, 2);
    }
};

// Creates a QCoreApplication without a GUI, which is enough because the rules work on XML and the
// controls here are plain structs.
QTEST_GUILESS_MAIN(TstValidators)
#include "tst_validators.moc"
