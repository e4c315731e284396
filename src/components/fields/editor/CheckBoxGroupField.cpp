/*
 * Builds the rows once, in option order; each box gets its own option element and revalidates the
 * whole field when toggled.
 */
#include "components/fields/editor/CheckBoxGroupField.h"

#include "components/fields/editor/CheckBox.h"
#include "components/fields/editor/ChoiceOptions.h"
#include "kit/LayoutGroup.h"

void CheckBoxGroupField::initialize()
{
    OptionGroupField::initialize();
    for (pugi::xml_node option : ChoiceOptions::options(data.node()))
        addRow(new CheckBox(
            data.sub(option), [this] { validateAndUpdateLabel(); }, subGroup));
}
