#pragma once

#include "components/fields/editor/FormField.h"

class PickerListTitle;
class VariantListCollection;

// "Dropdown": one picker item per option (the option's label in the current language, empty without one).
// The chosen position is written as `value` and `selectedOptionIndex`, the option's id as `selectedOptionID`;
// position 0, the template's first option, stands for nothing chosen.
class DropdownField : public FormField
{
    Q_OBJECT
public:
    DropdownField(const XmlElement &data, ValidatorLookup getValidatorByFieldID, QWidget *page,
                  QWidget *parent = nullptr);
    void update() override;

    // A PickerListSearch where searching is asked for, and on phones; a PickerListTitle on tablets.
    PickerListTitle *picker = nullptr;
    QWidget *page = nullptr;

protected:
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;

private:
    // The position `value` names, -1 for one outside the options.
    int clamped(int index) const;
    void write(int index);

    VariantListCollection *m_items = nullptr;
    int m_optionCount = 0;
};
