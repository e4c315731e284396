// Building the rules of a lead from its document and running them as the editors do.
#include "Model.h"
#include "controller/LeadValidation.h"
#include "support/TestEnv.h"
#include "utils/validators/InputValidator.h"
#include "utils/validators/ParentHelperValidator.h"

#include <QtTest>

namespace {
// Builds a name in two languages. One arg() call fills both places of %1, so "a" reads "a" in
// English and "de a" in German, which lets a test see which language was used.
QString name(const QString &text)
{
    return QStringLiteral(
               "<name><lang lang=\"en-GB\" value=\"%1\"/><lang lang=\"de-DE\" value=\"de %1\"/></name>")
        .arg(text);
}

// A text field that is mandatory unless other markup exempts it. The extra markup and the value
// are inserted unescaped, so they must be valid XML. The four arguments are filled in one pass, so
// a percent sign in one of them is left alone.
QString textField(const QString &id, const QString &extra, const QString &value = QString())
{
    return QStringLiteral("<field><id>%1</id><type>TextInput</type>%2<mandatory>standard</mandatory>%3"
                          "<value>%4</value></field>")
        .arg(id, name(id), extra, value);
}

// Parses the markup as the content of a sheet. Q_ASSERT catches broken test markup at once, but
// only in builds with assertions enabled.
XmlElement lead(const QString &cats)
{
    XmlElement e = XmlElement::parse(QStringLiteral("<sheet>") + cats + QStringLiteral("</sheet>"));
    Q_ASSERT(e);
    return e;
}

// Puts the fields below a group and a column, so the rules have to find their page several levels
// up.
QString page(const QString &pageName, const QString &fields)
{
    return QStringLiteral("<page>%1<group><col>%2</col></group></page>").arg(name(pageName), fields);
}

// One category with one page named P0, so results from such a lead have page index 0.
XmlElement single(const QString &fields)
{
    return lead(QStringLiteral("<cat>") + page(QStringLiteral("P0"), fields) + QStringLiteral("</cat>"));
}

// Changes the live document. Rules built earlier read the new value at the next validateLead(),
// without being built again.
void setValue(const XmlElement &doc, const QString &id, const QString &value)
{
    pugi::xml_node f = Xml::findDescendant(doc.node(), "field", "id", id);
    Q_ASSERT(f);
    Xml::setChildText(f, "value", value);
}

// Shortens results to name@page so that a whole list can be compared at once: a failed group "grp"
// on the second page becomes "grp@1".
QStringList names(const QList<ValidatorResult> &results)
{
    QStringList out;
    for (const ValidatorResult &r : results)
        out << r.sourceName + QLatin1Char('@') + QString::number(r.sourcePageIndex);
    return out;
}
} // namespace

// The constructor of LeadValidation builds the rules from the document; validateLead() runs them
// on the present values, returns the failures and writes the new status through its argument.
// Tests can therefore change the document between two runs of the same object.
class TstLeadValidation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        // With this localization a message appears as its key in brackets, so the tests can tell
        // which message was chosen without depending on translated text.
        Model::getInstance().local = TestEnv::keyLocalization({QStringLiteral("validationError01"),
                                                               QStringLiteral("validationError02"),
                                                               QStringLiteral("validationError03")});
    }
    // Restored before each test because one test switches the shared model to German.
    void init() { Model::getInstance().lang = QStringLiteral("en-GB"); }

    // Pages are collected in document order whatever their depth: two in a category, one directly
    // below the root and one inside a wrapper. Their positions 0 to 3 follow the order a, b, c, d.
    void pageList_numbersPagesAtAnyDepth()
    {
        const XmlElement doc =
            lead(QStringLiteral("<cat><page><x>a</x></page><page><x>b</x></page></cat>"
                                "<page><x>c</x></page><cat><wrap><page><x>d</x></page></wrap></cat>"));
        QStringList order;
        for (pugi::xml_node p : LeadValidation::pageList(doc))
            order << Xml::childText(p, "x");
        QCOMPARE(order, (QStringList{"a", "b", "c", "d"}));
    }

    void noRules_isLocal()
    {
        LeadValidation v(single(QStringLiteral("<field><id>a</id><type>TextInput</type></field>")));
        // Starts as incomplete, so the expected local status must have been written by
        // validateLead().
        QString status = Model::LEAD_STATUS_INCOMPLETE;
        QVERIFY(v.validateLead(status).isEmpty());
        QCOMPARE(status, Model::LEAD_STATUS_LOCAL);
    }

    // An empty value gives validationError02 and a value that is too short gives
    // validationError03. Without a length of its own a text field needs two characters.
    void textLength_data()
    {
        QTest::addColumn<QString>("lengthElement");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("default 2: empty") << ""
                                          << ""
                                          << "'a' [validationError02]";
        QTest::newRow("default 2: one too short") << ""
                                                  << "x"
                                                  << "'a' [validationError03]";
        QTest::newRow("default 2: two pass") << ""
                                             << "xy"
                                             << "";
        // An empty length element counts like a missing one and does not mean 0.
        QTest::newRow("empty length means 2") << "<mandatory_input_length/>"
                                              << "x"
                                              << "'a' [validationError03]";
        QTest::newRow("5: four too short") << "<mandatory_input_length>5</mandatory_input_length>"
                                           << "abcd"
                                           << "'a' [validationError03]";
        // Five characters pass because the fraction is cut off; rounding to 6 would make them
        // fail.
        QTest::newRow("5.9 cut to 5") << "<mandatory_input_length>5.9</mandatory_input_length>"
                                      << "abcde"
                                      << "";
        // Text that is no number gives length 0, yet the empty value still fails, since being
        // filled is checked apart from the length.
        QTest::newRow("no number: 0, still not empty") << "<mandatory_input_length>x</mandatory_input_length>"
                                                       << ""
                                                       << "'a' [validationError02]";
        // A negative length places no demand beyond being filled, so a single character passes.
        QTest::newRow("negative counts as 0") << "<mandatory_input_length>-3</mandatory_input_length>"
                                              << "x"
                                              << "";
    }
    void textLength()
    {
        QFETCH(QString, lengthElement);
        QFETCH(QString, value);
        QFETCH(QString, error);
        LeadValidation v(single(textField(QStringLiteral("a"), lengthElement, value)));
        QString status;
        // A reference to the list inside the validator, not a copy: it is good only while v lives,
        // and the next validateLead() changes it.
        const QList<ValidatorResult> &r = v.validateLead(status);
        // An empty expected error means that the row has to pass.
        QCOMPARE(r.isEmpty(), error.isEmpty());
        if (!r.isEmpty()) {
            QCOMPARE(r.first().errorMsg, error);
            QCOMPARE(status, Model::LEAD_STATUS_INCOMPLETE);
        } else {
            QCOMPARE(status, Model::LEAD_STATUS_LOCAL);
        }
    }

    // Text-like types report validationError02 and types with a choice report validationError01.
    // Signature and ToggleSwitch get no rule even when marked as mandatory; their key column stays
    // unused.
    void kindsByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("requiredKey");
        QTest::newRow("Scanner") << "Scanner" << true << "validationError02";
        QTest::newRow("TextArea") << "TextArea" << true << "validationError02";
        QTest::newRow("CheckboxGroup") << "CheckboxGroup" << true << "validationError01";
        QTest::newRow("RadioGroup") << "RadioGroup" << true << "validationError01";
        QTest::newRow("Dropdown") << "Dropdown" << true << "validationError01";
        QTest::newRow("DateCallout") << "DateCallout" << true << "validationError01";
        QTest::newRow("Signature: none") << "Signature" << false << "";
        QTest::newRow("ToggleSwitch: none") << "ToggleSwitch" << false << "";
    }
    void kindsByType()
    {
        QFETCH(QString, type);
        QFETCH(bool, built);
        QFETCH(QString, requiredKey);
        LeadValidation v(
            single(QStringLiteral("<field><id>f</id><type>%1</type>%2<mandatory>standard</mandatory>"
                                  "<value>-1</value></field>")
                       .arg(type, name(QStringLiteral("F")))));
        // The lookup returns null for a field without a rule.
        QCOMPARE(v.getValidatorByFieldID(QStringLiteral("f")) != nullptr, built);
        // Guards the calls of first(), which need a list that is not empty.
        if (built) {
            QCOMPARE(v.validators.first()->requiredError, QStringLiteral("'F' [%1]").arg(requiredKey));
            QCOMPARE(v.validators.first()->sourcePageName, QStringLiteral("P0"));
        }
    }

    // The field asks for nine characters but holds one and still passes: for a Scanner the length
    // is not applied.
    void scanner_anyTextPasses()
    {
        LeadValidation v(
            single(QStringLiteral("<field><id>s</id><type>Scanner</type><mandatory>standard</mandatory>"
                                  "<mandatory_input_length>9</mandatory_input_length><value>1</value>"
                                  "</field>")));
        QString status;
        QVERIFY(v.validateLead(status).isEmpty());
    }

    void namesFollowTheLanguage()
    {
        // The language is set before the rules are built, so that field name, page name and
        // message all come out in German.
        Model::getInstance().lang = QStringLiteral("de-DE");
        LeadValidation v(single(textField(QStringLiteral("a"), {})));
        QString status;
        const auto &r = v.validateLead(status);
        QCOMPARE(r.first().sourceName, QStringLiteral("de a"));
        QCOMPARE(r.first().sourcePageName, QStringLiteral("de P0"));
        QVERIFY(r.first().errorMsg.startsWith(QStringLiteral("'de a' ")));
    }

    void group_data()
    {
        QTest::addColumn<QString>("parentValue");
        QTest::addColumn<QString>("memberValue");
        QTest::addColumn<QStringList>("failures");
        // The group's result carries page index 1, the page of its members, although the parent
        // stands on page 0.
        QTest::newRow("second option chosen, members empty") << "1"
                                                             << "" << QStringList{"grp@1"};
        QTest::newRow("other option chosen") << "0"
                                             << "" << QStringList{};
        // Two characters reach the default length in the first member. The second stays empty, so
        // one filled member is enough for the group.
        QTest::newRow("two letters in one member") << "1"
                                                   << "ab" << QStringList{};
    }
    void group()
    {
        QFETCH(QString, parentValue);
        QFETCH(QString, memberValue);
        QFETCH(QStringList, failures);
        const QString member = QStringLiteral("<mandatory_group>grp</mandatory_group>");
        // The parent's value is the index of the chosen option. Only o1 names the group, so its
        // members are required with value 1 and free with value 0.
        const QString parent =
            QStringLiteral(
                "<field><id>p</id><type>RadioGroup</type><mandatory_group_parent>grp</mandatory_group_parent>"
                "<options><option><id>o0</id></option>"
                "<option><id>o1</id><mandatory_group_parent_option>grp</mandatory_group_parent_option></"
                "option>"
                "</options><value>%1</value></field>")
                .arg(parentValue);
        const XmlElement doc =
            lead(QStringLiteral("<cat>") + page(QStringLiteral("P0"), parent) +
                 page(QStringLiteral("P1"), textField(QStringLiteral("m1"), member, memberValue) +
                                                textField(QStringLiteral("m2"), member)) +
                 QStringLiteral("</cat>"));
        LeadValidation v(doc);
        QCOMPARE(v.validatorGroups.size(), 1);
        // Options are counted from 0, so o1 has index 1; the index is kept as text, like the
        // field's value.
        QCOMPARE(v.validatorGroups.first()->parentOptionIndex, QStringLiteral("1"));
        QVERIFY(v.validators.isEmpty()); // members are not single rules
        // The parent's control gets the group's helper.
        QVERIFY(dynamic_cast<ParentHelperValidator *>(v.getValidatorByFieldID(QStringLiteral("p"))));
        QString status;
        QCOMPARE(names(v.validateLead(status)), failures);
        // The right side runs only when there are failures, so first() is never called on an empty
        // list; by then the left side has refreshed the results. A failed group has no message of
        // its own.
        QVERIFY(v.validateLead(status).isEmpty() || v.validationResults.first().errorMsg.isEmpty());
    }

    // None of the options names the group, so no choice can make its members required, and the
    // empty member passes.
    void group_parentWithoutNamingOption_alwaysPasses()
    {
        const QString parent = QStringLiteral(
            "<field><id>p</id><type>Dropdown</type><mandatory_group_parent>grp</mandatory_group_parent>"
            "<options><option><id>o0</id></option></options><value></value></field>");
        LeadValidation v(
            single(parent +
                   textField(QStringLiteral("m"), QStringLiteral("<mandatory_group>grp</mandatory_group>"))));
        QString status;
        QVERIFY(v.validateLead(status).isEmpty());
    }

    void relations()
    {
        // The first relation makes t required only once "yes" is chosen; the second points at a
        // field id that does not exist.
        const QString source = QStringLiteral(
            "<field><id>src</id><type>Dropdown</type><selectedOptionID></selectedOptionID><value>0</value>"
            "<mandatory_field_relation>"
            "<relation><field_id>t</field_id><options><option>yes</option></options><mode>activate</mode></"
            "relation>"
            "<relation><field_id>nobody</field_id><options><option>yes</option></options></relation>"
            "</mandatory_field_relation></field>");
        const XmlElement doc = single(source + textField(QStringLiteral("t"), {}));
        LeadValidation v(doc);
        QCOMPARE(v.relationValidators.size(), 1);
        // The relation naming a field without a rule is dropped.
        QCOMPARE(v.relationValidators.first()->relations.size(), 1);
        // The rule is also registered in the shared model under the id of the source field, and it
        // is the same object, not a copy.
        QCOMPARE(Model::getInstance().relationValidatorsByID.value(QStringLiteral("src")),
                 v.relationValidators.first());
        QString status;
        QVERIFY(v.validateLead(status).isEmpty()); // "activate" and nothing chosen: exempt
        Xml::setChildText(Xml::findDescendant(doc.node(), "field", "id", QStringLiteral("src")),
                          "selectedOptionID", QStringLiteral("yes"));
        // With "yes" chosen the relation no longer exempts t, so its empty value fails on page 0.
        QCOMPARE(names(v.validateLead(status)), QStringList{"t@0"});
        QCOMPARE(status, Model::LEAD_STATUS_INCOMPLETE);
        // The model outlives this validator, so dispose() has to take the entry out; otherwise the
        // map would keep a pointer to a rule that is gone.
        v.dispose();
        QVERIFY(!Model::getInstance().relationValidatorsByID.contains(QStringLiteral("src")));
    }

    // A card with a picture on the same page stands in for the empty text field. Once the
    // picture's file name is removed, the field is required again and fails.
    void cardLink_samePageWithoutOrderId()
    {
        const XmlElement doc = single(
            textField(QStringLiteral("t"), {}) +
            QStringLiteral("<field><id>c</id><type>card</type><imageFileName>1.jpg</imageFileName></field>"));
        LeadValidation v(doc);
        QString status;
        QVERIFY(v.validateLead(status).isEmpty());
        Xml::setChildText(Xml::findDescendant(doc.node(), "field", "id", QStringLiteral("c")),
                          "imageFileName", {});
        QCOMPARE(v.validateLead(status).size(), 1);
    }

    void hiddenFieldIsStillValidated_andResultsListIsReused()
    {
        // Hiding a field does not exempt it: the empty hidden field still gives a failure.
        const XmlElement doc =
            single(textField(QStringLiteral("h"), QStringLiteral("<hidden_field>true</hidden_field>")));
        LeadValidation v(doc);
        QString status;
        // The address is kept to show that both runs return the same list. The size is checked
        // before the second run, because that run empties the list behind both pointers.
        const QList<ValidatorResult> *first = &v.validateLead(status);
        QCOMPARE(first->size(), 1);
        setValue(doc, QStringLiteral("h"), QStringLiteral("ok"));
        const QList<ValidatorResult> *second = &v.validateLead(status);
        QCOMPARE(first, second);
        QVERIFY(second->isEmpty());
    }

    // Only local, incomplete and an empty status are worked out anew from the result. The other
    // statuses shown here stay, whether validation failed or passed.
    void confirmedStatusIsNeverLowered_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("after");
        QTest::newRow("local fails") << "local" << true << "incomplete";
        QTest::newRow("incomplete passes") << "incomplete" << false << "local";
        QTest::newRow("xmlverified fails, kept") << "xmlverified" << true << "xmlverified";
        QTest::newRow("verified passes, kept") << "verified" << false << "verified";
        QTest::newRow("empty passes") << "" << false << "local";
    }
    void confirmedStatusIsNeverLowered()
    {
        QFETCH(QString, before);
        QFETCH(bool, failed);
        QFETCH(QString, after);
        QCOMPARE(LeadValidation::statusAfter(before, failed), after);
    }

    // A lead nested far deeper than any template: the rules are built without recursion.
    void deepNesting_doesNotExhaustTheStack()
    {
        QByteArray xml = "<sheet><cat><page>";
        // With 200000 levels, a walk that calls itself once per level would be likely to use up
        // the stack.
        const int depth = 200000;
        for (int i = 0; i < depth; ++i)
            xml += "<g>";
        xml += "<field><id>a</id><type>TextInput</type><mandatory>standard</mandatory></field>";
        for (int i = 0; i < depth; ++i)
            xml += "</g>";
        xml += "</page></cat></sheet>";
        auto doc = std::make_shared<pugi::xml_document>();
        QVERIFY(doc->load_buffer(xml.constData(), size_t(xml.size())));
        // The element is given the shared pointer along with the root node, so the document can
        // stay alive as long as the validator holds it.
        LeadValidation v(XmlElement(doc, doc->document_element()));
        QString status;
        // One failure proves that the empty field at the very bottom was reached and got its rule.
        QCOMPARE(v.validateLead(status).size(), 1);
    }
};

// Runs with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TstLeadValidation)
#include "tst_leadvalidation.moc"
