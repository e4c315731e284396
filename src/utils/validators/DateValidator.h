#pragma once

#include "utils/validators/FieldValidator.h"

// The rule of "DateCallout": a date is set.
class DateValidator : public FieldValidator
{
protected:
    bool holds(QString *errorMsg) const override;
};
