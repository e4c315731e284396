#pragma once

#include "components/fields/editor/OptionGroupField.h"

class ToggleGroup;

// "RadioGroup": one RadioBox per option; the chosen index is written as `value` and the option's id as
// `selectedOptionID` ("-1" and "" for none).
class RadioGroupField : public OptionGroupField
{
    Q_OBJECT
public:
    using OptionGroupField::OptionGroupField;
    void update() override;

    ToggleGroup *tg = nullptr;

protected:
    void initialize() override;

private:
    // The index `value` names: -1 when empty or outside the options.
    int elementIndex() const;
};
