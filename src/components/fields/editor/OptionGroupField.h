#pragma once

#include "components/fields/editor/FormField.h"

class LayoutGroup;

// What the radio and checkbox groups share: a vertical stack of rows at the full width below the caption.
class OptionGroupField : public FormField
{
    Q_OBJECT
public:
    using FormField::FormField;

    LayoutGroup *subGroup = nullptr;

protected:
    // Builds the empty stack; subclasses add their rows with addRow().
    void initialize() override;
    void addRow(QWidget *row);
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;
};
