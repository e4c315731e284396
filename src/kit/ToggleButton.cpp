/*
 * Adds a selected state and group membership to Button. The group owns the link: its addItem and
 * removeItem set m_group, and setToggleGroup only calls them.
 */
#include "kit/ToggleButton.h"

#include "kit/ToggleGroup.h"

ToggleButton::ToggleButton(QWidget *parent) : Button(parent)
{
    setCheckable(true);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // The size hint may differ between the selected and unselected look.
        updateGeometry();
        emit changed(on);
    });
}

ToggleButton::ToggleButton(const QString &label, QWidget *parent) : ToggleButton(parent)
{
    setLabel(label);
}

ToggleButton::~ToggleButton()
{
    // Keeps the group from holding a dangling pointer.
    if (m_group)
        m_group->forgetItem(this);
}

ToggleGroup *ToggleButton::toggleGroup() const
{
    return m_group;
}

void ToggleButton::setToggleGroup(ToggleGroup *group)
{
    if (group == m_group)
        return;
    if (m_group)
        m_group->removeItem(this);
    if (group)
        group->addItem(this);
}

void ToggleButton::nextCheckState()
{
    if (!m_toggle)
        return;
    // In a group that requires a selection, a tap on the selected button keeps it selected.
    if (isChecked() && m_group && m_group->isSelectionRequired())
        return;
    Button::nextCheckState();
}
