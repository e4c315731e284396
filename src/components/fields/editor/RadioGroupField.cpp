/*
 * Builds one radio row per option and keeps the toggle group and the field element in step. A
 * choice travels from the group's changed signal into the element and then through validation;
 * update() goes the other way and brings the stored index back into the group.
 */
#include "components/fields/editor/RadioGroupField.h"

#include "Model.h"
#include "components/fields/editor/ChoiceOptions.h"
#include "components/fields/editor/RadioBox.h"
#include "kit/LayoutGroup.h"
#include "kit/ToggleGroup.h"
#include "utils/validators/FieldValidator.h"

int RadioGroupField::elementIndex() const
{
    const QString v = readValue();
    if (v.isEmpty())
        return -1;
    const int index = FieldValidator::toInt32(v);
    // Needs tg with its rows in place, since its count is the upper bound: with three options "2"
    // gives 2, but "3" gives -1.
    return index >= 0 && index < tg->count() ? index : -1;
}

void RadioGroupField::initialize()
{
    OptionGroupField::initialize();
    tg = new ToggleGroup(this);
    for (const QString &label : ChoiceOptions::labels(data.node(), model->lang)) {
        auto *box = new RadioBox(subGroup);
        box->setLabel(label);
        box->setAccessibleName(label);
        box->setToggleGroup(tg);
        addRow(box);
    }
    // Selected before the connection below exists, so restoring the stored choice neither writes
    // nor validates.
    tg->setSelectedIndex(elementIndex());
    connect(tg, &ToggleGroup::changed, this, [this](int index) {
        writeValue(QString::number(index));
        Xml::setChildText(data.node(), "selectedOptionID", ChoiceOptions::idAt(data.node(), index));
        validateAndUpdateLabel();
    });
}

void RadioGroupField::update()
{
    if (tg && tg->selectedIndex() != elementIndex())
        tg->setSelectedIndex(elementIndex());
    validateAndUpdateLabel();
}
