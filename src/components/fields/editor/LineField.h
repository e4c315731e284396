#pragma once

#include "components/fields/editor/FormField.h"

// "Line": a rule across the control, 2 design units high, in a fixed light grey.
class LineField : public FormField
{
    Q_OBJECT
public:
    static constexpr quint32 LINE_COLOR = 0xEFF0F3;
    using FormField::FormField;

protected:
    int contentHeight(int) const override;
    void paintEvent(QPaintEvent *event) override;
};
