#pragma once

#include "utils/validators/FieldValidator.h"

// Stands for a group's parent field: always valid, so the parent's caption never shows the mandatory style.
// Groups skip it.
class ParentHelperValidator : public FieldValidator
{
public:
    std::optional<ValidatorResult> validate() const override;

protected:
    bool holds(QString *) const override { return true; }
};
