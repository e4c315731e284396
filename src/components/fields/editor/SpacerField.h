#pragma once

#include "components/fields/editor/FormField.h"

// "Spacer": empty space below its caption, `height` pixels (not scaled), one grid unit without the element.
class SpacerField : public FormField
{
    Q_OBJECT
public:
    using FormField::FormField;

    int space = 0;

protected:
    void initialize() override;
    int contentHeight(int) const override { return space; }
};
