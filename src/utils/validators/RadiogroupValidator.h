#pragma once

#include "utils/validators/FieldValidator.h"

// The rule of "RadioGroup": -1 is nothing chosen.
class RadiogroupValidator : public FieldValidator
{
protected:
    bool holds(QString *errorMsg) const override;
};
