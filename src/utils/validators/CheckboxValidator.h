#pragma once

#include "utils/validators/FieldValidator.h"

// The rule of "CheckboxGroup": at least one option ticked (its value exactly "true").
class CheckboxValidator : public FieldValidator
{
protected:
    bool holds(QString *errorMsg) const override;
};
