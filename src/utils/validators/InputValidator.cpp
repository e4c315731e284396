/*
 * Empty text fails even when minLength is 0, and with its own error, so the length test sees only
 * non-empty text.
 */
#include "utils/validators/InputValidator.h"

bool InputValidator::holds(QString *errorMsg) const
{
    const QString v = value();
    if (v.isEmpty()) {
        *errorMsg = requiredError;
        return false;
    }
    if (quint32(v.size()) < minLength) {
        *errorMsg = tooShortError;
        return false;
    }
    return true;
}
