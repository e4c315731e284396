/*
 * The fraction is cut before the comparison, so "0.9" fails and "1" passes.
 */
#include "utils/validators/PickerListValidator.h"

bool PickerListValidator::holds(QString *errorMsg) const
{
    *errorMsg = requiredError;
    const QString v = value();
    return !v.isEmpty() && toInt32(v) > 0;
}
