#pragma once

#include "utils/validators/FieldValidator.h"
#include "utils/validators/RelationValidator.h"
#include "utils/validators/ValidatorGroup.h"

#include <QHash>
#include <QList>
#include <memory>
#include <vector>

// The rules of one open lead, as both editors build and run them: built once from the lead document after the
// editor made its pages and before any page builds its controls, lent to the controls by field id, and run
// together by validateLead(). Owns every validator it builds.
class LeadValidation
{
public:
    // `lead`: the open lead document; the rules are read from it and the relation validators are registered
    // in relationValidatorsByID of Model under their source field's id.
    explicit LeadValidation(const XmlElement &lead);
    ~LeadValidation();
    LeadValidation(const LeadValidation &) = delete;
    LeadValidation &operator=(const LeadValidation &) = delete;

    // Every `page` of a lead document at any depth, in document order: the one page numbering of the editor.
    static QList<pugi::xml_node> pageList(const XmlElement &lead);

    FieldValidator *getValidatorByFieldID(const QString &id) const { return validatorsByID.value(id); }
    // Runs relations, then single rules, then groups, and sets `status` by statusAfter(); returns the
    // failures (single ones first, in build order, then groups). The list is this object's and is refilled by
    // the next call.
    const QList<ValidatorResult> &validateLead(QString &status);
    // The lead's status after a validation that found `failed`: "incomplete" or "local", except that a status
    // the server confirmed ("xmlverified", "verified") is kept.
    static QString statusAfter(const QString &current, bool failed);
    // Unregisters the relation validators from Model.
    void dispose();

    QList<FieldValidator *> validators;
    QHash<QString, FieldValidator *> validatorsByID;
    QList<ValidatorGroup *> validatorGroups;
    QHash<QString, ValidatorGroup *> validatorGroupsByID;
    QList<RelationValidator *> relationValidators;
    QList<ValidatorResult> validationResults;

private:
    void initValidators();
    void initValidatorGroupParents();
    void initValidatorRelations();

    XmlElement m_lead;
    std::vector<std::unique_ptr<FieldValidator>> m_ownedValidators;
    std::vector<std::unique_ptr<ValidatorGroup>> m_ownedGroups;
    std::vector<std::unique_ptr<RelationValidator>> m_ownedRelations;
    bool m_registered = false;
};
