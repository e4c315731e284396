/*
 * Index 0 passes here, unlike in the dropdown rule; empty text and "-1" fail.
 */
#include "utils/validators/RadiogroupValidator.h"

bool RadiogroupValidator::holds(QString *errorMsg) const
{
    *errorMsg = requiredError;
    const QString v = value();
    return !v.isEmpty() && toInt32(v) != -1;
}
