#pragma once

#include "utils/validators/FieldValidator.h"

// The rule of "TextInput", "TextArea" and "Scanner": a text of at least `minLength` 16-bit units, never
// empty.
class InputValidator : public FieldValidator
{
public:
    quint32 minLength = 0;
    QString tooShortError;

protected:
    bool holds(QString *errorMsg) const override;
    bool cardImageOverrides() const override { return true; }
};
