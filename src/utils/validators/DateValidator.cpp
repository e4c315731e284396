/*
 * Tests presence alone, whatever form the text has; the error text is set either way.
 */
#include "utils/validators/DateValidator.h"

bool DateValidator::holds(QString *errorMsg) const
{
    *errorMsg = requiredError;
    return !value().isEmpty();
}
