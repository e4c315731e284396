#pragma once

#include "components/fields/editor/FormField.h"

class ToggleSwitch;

// "ToggleSwitch": on while `value` is exactly "true"; a toggle writes "true" or "false".
class ToggleField : public FormField
{
    Q_OBJECT
public:
    using FormField::FormField;
    void update() override;

    ToggleSwitch *toggle = nullptr;

protected:
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;

private:
    bool elementIsOn() const;
};
