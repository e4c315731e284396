#pragma once

#include "components/fields/editor/OptionGroupField.h"

// "CheckboxGroup": one CheckBox per option, each writing its option's `value`; the field's own `value` is not
// used.
class CheckBoxGroupField : public OptionGroupField
{
    Q_OBJECT
public:
    using OptionGroupField::OptionGroupField;
    // Re-validates only; the boxes show options changed from outside once the control is rebuilt.
    void update() override { validateAndUpdateLabel(); }

protected:
    void initialize() override;
};
