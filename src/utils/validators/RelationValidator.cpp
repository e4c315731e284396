/*
 * Turns the current choice of a source field into overrides on the validators of other fields.
 * validate() takes the relations in list order, asks matches() when the source is a choice field,
 * writes the child's override and only then refreshes its control, so the refresh already sees the
 * new state.
 */
#include "utils/validators/RelationValidator.h"

#include "utils/Logger.h"
#include "utils/validators/FieldValidator.h"
#include "utils/validators/ValidatorTarget.h"

#include <QScopedValueRollback>

namespace {
bool isChoiceType(const QString &type)
{
    return type == QLatin1String("CheckboxGroup") || type == QLatin1String("Dropdown") ||
           type == QLatin1String("RadioGroup");
}
} // namespace

// A checkbox group compares the listed options' own values with relation.value; other types look
// for the single selectedOptionID among the listed ids and ignore relation.value.
bool RelationValidator::matches(const ValidatorRelation &relation) const
{
    const pugi::xml_node src = source.node();
    const QString type = Xml::childText(src, "type");
    if (type == QLatin1String("CheckboxGroup")) {
        for (pugi::xml_node listed : relation.options) {
            const QString id = Xml::text(listed);
            for (pugi::xml_node o : src.child("options").children("option")) {
                if (Xml::childText(o, "id") != id)
                    continue;
                // The first option of that id decides.
                if (Xml::childText(o, "value") == relation.value)
                    return true;
                // Leaves the inner loop only; the next listed id still gets its turn.
                break;
            }
        }
        return false;
    }
    const QString chosen = Xml::childText(src, "selectedOptionID");
    if (chosen.isEmpty())
        return false; // nothing chosen
    for (pugi::xml_node listed : relation.options) {
        if (Xml::text(listed) == chosen)
            return true;
    }
    return false;
}

void RelationValidator::validate() const
{
    if (!source)
        return;
    if (m_running) {
        Logger::getInstance().log(QStringLiteral("RelationValidator: relations of field %1 form a cycle; cut")
                                      .arg(Xml::childText(source.node(), "id")));
        return;
    }
    // Restores the flag on every way out, so a later run is not taken for a cycle.
    QScopedValueRollback<bool> running(m_running, true);
    const bool choice = isChoiceType(Xml::childText(source.node(), "type"));
    for (const ValidatorRelation &relation : relations) {
        FieldValidator *child = relation.childValidator;
        if (!child)
            continue;
        if (choice) {
            const bool matched = matches(relation);
            // With "activate", a match gives false and the child's rule applies; no match gives
            // true and the child passes. Other modes do the reverse. A later relation with the
            // same child overwrites this.
            child->validationOverride = relation.mode == QLatin1String("activate") ? !matched : matched;
        }
        if (child->field)
            child->field->update();
    }
}
