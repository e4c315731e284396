#pragma once

#include "utils/validators/FieldValidator.h"

// The rule of "Dropdown": index 0 is the template's first option and counts as nothing chosen.
class PickerListValidator : public FieldValidator
{
protected:
    bool holds(QString *errorMsg) const override;
    bool cardImageOverrides() const override { return true; }
};
