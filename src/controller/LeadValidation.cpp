/*
 * Builds validators from the XML of a lead and runs them to get the list of failures and the
 * lead's new status. The constructor's order matters: initValidators() fills the id and group maps
 * in which the next two steps look up their targets. validateLead() then runs the relations, the
 * ungrouped validators and the groups, in that order. The lists and maps hold raw pointers to
 * objects owned by the m_owned members, and the relation validators are also registered in the
 * Model until dispose() takes them out.
 */
#include "controller/LeadValidation.h"

#include "Model.h"
#include "utils/validators/CheckboxValidator.h"
#include "utils/validators/DateValidator.h"
#include "utils/validators/InputValidator.h"
#include "utils/validators/ParentHelperValidator.h"
#include "utils/validators/PickerListValidator.h"
#include "utils/validators/RadiogroupValidator.h"

#include <cmath>

namespace {
// A quick test that lets the two later build steps return early for leads without the element. The
// search stops at the first match.
bool hasDescendant(pugi::xml_node root, const char *name)
{
    return bool(root.find_node([name](pugi::xml_node n) {
        return n.type() == pugi::node_element && std::string_view(n.name()) == name;
    }));
}

// "'<name>' <localised text>"
QString errorText(const QString &name, const char *key)
{
    return QLatin1Char('\'') + name + QStringLiteral("' ") + Model::getInstance().text(QLatin1String(key));
}

// The minimum length of a text field: decimal, the fraction cut; empty or absent means 2, a text that is no
// number 0, and so does a negative number.
quint32 minimumLength(pugi::xml_node field)
{
    const pugi::xml_node n = field.child("mandatory_input_length");
    const QString t = Xml::text(n).trimmed();
    if (!n || t.isEmpty())
        return 2;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d <= 0)
        return 0;
    // Capped before the cast, since converting a double beyond the range of quint32 is undefined.
    // "12.9" gives 12, "0.5" gives 0 and "5000000000" gives 4294967295.
    return d >= 4294967295.0 ? 4294967295u : quint32(d);
}

std::unique_ptr<FieldValidator> makeValidator(pugi::xml_node field, const QString &name)
{
    const QString type = Xml::childText(field, "type");
    if (type == QLatin1String("TextInput") || type == QLatin1String("TextArea") ||
        type == QLatin1String("Scanner")) {
        auto v = std::make_unique<InputValidator>();
        const bool scanner = type == QLatin1String("Scanner");
        // A scanner field needs just one character, whatever its mandatory_input_length says, and
        // so uses the same text for a missing and a too short input.
        v->minLength = scanner ? 1 : minimumLength(field);
        v->requiredError = errorText(name, "validationError02");
        v->tooShortError = errorText(name, scanner ? "validationError02" : "validationError03");
        return v;
    }
    // Stays null for a type not listed below; initValidators() then leaves the field out.
    std::unique_ptr<FieldValidator> v;
    if (type == QLatin1String("CheckboxGroup"))
        v = std::make_unique<CheckboxValidator>();
    else if (type == QLatin1String("RadioGroup"))
        v = std::make_unique<RadiogroupValidator>();
    else if (type == QLatin1String("Dropdown"))
        v = std::make_unique<PickerListValidator>();
    else if (type == QLatin1String("DateCallout"))
        v = std::make_unique<DateValidator>();
    else
        return v;
    v->requiredError = errorText(name, "validationError01");
    return v;
}
} // namespace

LeadValidation::LeadValidation(const XmlElement &lead) : m_lead(lead)
{
    initValidators();
    initValidatorGroupParents();
    initValidatorRelations();
}

LeadValidation::~LeadValidation()
{
    dispose();
}

QList<pugi::xml_node> LeadValidation::pageList(const XmlElement &lead)
{
    return lead ? Xml::descendants(lead.node(), "page") : QList<pugi::xml_node>();
}

void LeadValidation::initValidators()
{
    // Names and error texts are fixed when the validators are built, so a later change of language
    // does not reach them.
    const QString lang = Model::getInstance().lang;
    const QList<pugi::xml_node> pages = pageList(m_lead);
    for (int i = 0; i < pages.size(); ++i) {
        const pugi::xml_node page = pages[i];
        const QString pageName = Xml::nameText(page, lang);
        const QList<pugi::xml_node> fields = Xml::descendants(page, "field");
        for (pugi::xml_node field : fields) {
            // A field skipped here is missing from validatorsByID too, so a relation that points
            // to it is dropped later, unless the field is a group parent.
            if (Xml::childText(field, "mandatory") != QLatin1String("standard"))
                continue;
            const QString name = Xml::nameText(field, lang);
            std::unique_ptr<FieldValidator> v = makeValidator(field, name);
            if (!v)
                continue;
            v->source = m_lead.sub(field);
            v->sourceName = name;
            v->sourcePageIndex = i;
            v->sourcePageName = pageName;
            // The first card of the page with the same bc_order_id (both absent counts as equal).
            const QString order = Xml::childText(field, "bc_order_id");
            for (pugi::xml_node candidate : fields) {
                if (Xml::childText(candidate, "type") == QLatin1String("card") &&
                    Xml::childText(candidate, "bc_order_id") == order) {
                    v->linkedFieldData = m_lead.sub(candidate);
                    break;
                }
            }
            const QString id = Xml::childText(field, "id");
            const QString groupId = Xml::childText(field, "mandatory_group");
            // Taken before the move, which leaves `v` null. The object itself does not move, so
            // the pointer stays valid when the vector grows.
            FieldValidator *raw = v.get();
            m_ownedValidators.push_back(std::move(v));
            if (!groupId.isEmpty()) {
                // The first member creates the group and gives it its page. If members sit on
                // pages 1 and 3, the group's failure is reported with the index and name of page
                // 1.
                ValidatorGroup *group = validatorGroupsByID.value(groupId);
                if (!group) {
                    auto g = std::make_unique<ValidatorGroup>();
                    g->sourceName = groupId;
                    g->sourcePageIndex = i;
                    g->sourcePageName = pageName;
                    group = g.get();
                    m_ownedGroups.push_back(std::move(g));
                    validatorGroups.append(group);
                    validatorGroupsByID.insert(groupId, group);
                }
                // A grouped validator is kept out of `validators`, so validateLead() does not also
                // run it on its own.
                group->validators.append(raw);
                raw->group = group;
            } else {
                validators.append(raw);
            }
            // A duplicate id replaces the earlier entry: relations then find the last such field,
            // while the earlier validator still runs from its list or group.
            validatorsByID.insert(id, raw);
        }
    }
}

void LeadValidation::initValidatorGroupParents()
{
    if (!m_lead || !hasDescendant(m_lead.node(), "mandatory_group_parent"))
        return;
    for (pugi::xml_node field : Xml::descendants(m_lead.node(), "field")) {
        const QString groupId = Xml::childText(field, "mandatory_group_parent");
        if (groupId.isEmpty())
            continue;
        // A group exists only if a mandatory field named it; a parent of any other group is
        // ignored.
        ValidatorGroup *group = validatorGroupsByID.value(groupId);
        if (!group)
            continue;
        group->parentSource = m_lead.sub(field);
        const QList<pugi::xml_node> options = Xml::descendants(field, "option");
        // The index counts all options below the field from zero and is kept as text. If the
        // second of three options names the group, parentOptionIndex is "1"; with several matches
        // the last one counts.
        for (int n = 0; n < options.size(); ++n) {
            if (Xml::childText(options[n], "mandatory_group_parent_option") == groupId)
                group->parentOptionIndex = QString::number(n);
        }
        auto helper = std::make_unique<ParentHelperValidator>();
        helper->group = group;
        group->validators.append(helper.get());
        // Replaces the field's own validator under this id, so relations, which are built
        // afterwards, find the helper. An own validator already in `validators` or a group still
        // runs from there.
        validatorsByID.insert(Xml::childText(field, "id"), helper.get());
        m_ownedValidators.push_back(std::move(helper));
    }
}

void LeadValidation::initValidatorRelations()
{
    if (!m_lead || !hasDescendant(m_lead.node(), "mandatory_field_relation"))
        return;
    Model &model = Model::getInstance();
    for (pugi::xml_node field : Xml::descendants(m_lead.node(), "field")) {
        const pugi::xml_node relations = field.child("mandatory_field_relation");
        if (!relations || !relations.first_child())
            continue;
        auto rv = std::make_unique<RelationValidator>();
        rv->source = m_lead.sub(field);
        for (pugi::xml_node relation : relations.children("relation")) {
            // Only relations with a known target are kept. The relation validator is registered
            // even if none is left.
            FieldValidator *child = validatorsByID.value(Xml::childText(relation, "field_id"));
            if (!child)
                continue;
            ValidatorRelation r;
            for (pugi::xml_node o : relation.child("options").children("option"))
                r.options.append(o);
            r.value = Xml::childText(relation, "value");
            r.mode = Xml::childText(relation, "mode");
            r.childValidator = child;
            rv->relations.append(r);
        }
        relationValidators.append(rv.get());
        // The Model stores a raw pointer and does not own the object, so the entry must go before
        // this object dies. An entry already present under the same id is replaced.
        model.relationValidatorsByID.insert(Xml::childText(field, "id"), rv.get());
        m_ownedRelations.push_back(std::move(rv));
        m_registered = true;
    }
}

const QList<ValidatorResult> &LeadValidation::validateLead(QString &status)
{
    validationResults.clear();
    // Run before the field validators and groups; nothing is collected from the relations
    // themselves.
    for (const RelationValidator *rv : std::as_const(relationValidators))
        rv->validate();
    for (const FieldValidator *v : std::as_const(validators)) {
        // An empty result counts as no failure, just like a valid one.
        const auto r = v->validate();
        if (r && !r->valid)
            validationResults.append(*r);
    }
    for (const ValidatorGroup *g : std::as_const(validatorGroups)) {
        const ValidatorResult r = g->validate();
        if (!r.valid)
            validationResults.append(r);
    }
    status = statusAfter(status, !validationResults.isEmpty());
    // Refers to the member list, which the next call clears; a caller that needs the results for
    // longer must copy them.
    return validationResults;
}

QString LeadValidation::statusAfter(const QString &current, bool failed)
{
    // Both verified statuses survive failures: such a lead with three failed fields keeps its
    // status, though the failures are still returned. Any other status is set anew, so an
    // incomplete lead without failures becomes local again.
    if (current == Model::LEAD_STATUS_XML_VERIFIED || current == Model::LEAD_STATUS_VERIFIED)
        return current;
    return failed ? Model::LEAD_STATUS_INCOMPLETE : Model::LEAD_STATUS_LOCAL;
}

void LeadValidation::dispose()
{
    // Makes a second call do nothing, as the destructor calls dispose() again after an explicit
    // call.
    if (!m_registered)
        return;
    m_registered = false;
    // Only the entries this object registered; another lead's editor may have registered its own since.
    QHash<QString, RelationValidator *> &map = Model::getInstance().relationValidatorsByID;
    // Compares pointers and not ids, because another lead may have registered its own validator
    // under the same id. erase() returns the next entry, so the iterator advances only when
    // nothing was erased.
    for (auto it = map.begin(); it != map.end();) {
        if (std::find(relationValidators.cbegin(), relationValidators.cend(), it.value()) !=
            relationValidators.cend())
            it = map.erase(it);
        else
            ++it;
    }
}
