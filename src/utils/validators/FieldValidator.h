#pragma once

#include "utils/validators/ValidatorResult.h"

#include <optional>

class ValidatorGroup;
class ValidatorTarget;

// The base of every field rule. The editor sets the members before any control is built; the field's control
// sets and clears `field`. Rules only read the lead document.
class FieldValidator
{
public:
    virtual ~FieldValidator() = default;

    XmlElement source;
    // The "card" field tied to the examined field by bc_order_id, or none.
    XmlElement linkedFieldData;
    QString sourceName;
    int sourcePageIndex = 0;
    QString sourcePageName;
    ValidatorGroup *group = nullptr;
    ValidatorTarget *field = nullptr;
    // While set the field counts as valid whatever it holds; only relations set it.
    bool validationOverride = false;
    // The text of a failure for lack of an answer; every kind but the group parent's helper has one.
    QString requiredError;

    // None while `source` is not set.
    virtual std::optional<ValidatorResult> validate() const;

    // The field's `value` text, "" when absent.
    QString value() const;
    // A value taken as a 32-bit integer: the fraction is cut, text that is not a number counts as 0.
    static qint32 toInt32(const QString &text);

protected:
    // The rule of the kind: whether the field holds, and the error text of the outcome.
    virtual bool holds(QString *errorMsg) const = 0;
    // Whether a tied card's image makes the field valid.
    virtual bool cardImageOverrides() const { return false; }
    ValidatorResult baseResult() const;
};
