/*
 * Keeps a switch and the element's value in step: user toggles are written through the `changed`
 * connection, and update() carries the element's state back to the switch.
 */
#include "components/fields/editor/ToggleField.h"

#include "Model.h"
#include "kit/ToggleSwitch.h"

bool ToggleField::elementIsOn() const
{
    return readValue() == QLatin1String("true");
}

void ToggleField::initialize()
{
    FormField::initialize();
    toggle = new ToggleSwitch(this);
    toggle->setOnText(model->text(QStringLiteral("yes")).toUpper());
    toggle->setOffText(model->text(QStringLiteral("no")).toUpper());
    // Set before the connection below, so showing the initial state writes nothing and a missing
    // value stays missing.
    toggle->setSelected(elementIsOn());
    toggle->setAccessibleName(accessibleFieldName());
    // Code changes count too: a refresh that flips the switch writes the new state back.
    connect(toggle, &ToggleSwitch::changed, this,
            [this](bool on) { writeValue(on ? QStringLiteral("true") : QStringLiteral("false")); });
}

void ToggleField::update()
{
    // Compares states, not texts: a value of "abc" counts as off, so a switch that is off stays
    // untouched and the text is kept.
    if (toggle && toggle->isSelected() != elementIsOn())
        toggle->setSelected(elementIsOn());
    validateAndUpdateLabel();
}

int ToggleField::contentHeight(int) const
{
    return toggle ? toggle->sizeHint().height() : 0;
}

void ToggleField::layoutContent(const QRect &area)
{
    if (toggle)
        toggle->setGeometry(area.x(), area.y(), int(160 * model->SCALE), toggle->sizeHint().height());
}
