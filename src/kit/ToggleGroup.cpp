/*
 * Keeps at most one of its toggle buttons selected by listening to their toggled signals. Taps and
 * setSelected calls arrive in itemToggled, setSelectedIndex comes from code, and both use select()
 * to switch the items. While the group itself changes items, m_updating makes itemToggled ignore
 * the resulting signals.
 */
#include "kit/ToggleGroup.h"

#include "kit/ToggleButton.h"

ToggleGroup::ToggleGroup(QObject *parent) : QObject(parent) {}

ToggleGroup::~ToggleGroup()
{
    // Buttons may outlive the group, so their pointers back to it are cleared.
    for (ToggleButton *item : std::as_const(m_items)) {
        item->m_group = nullptr;
        item->disconnect(this);
    }
}

void ToggleGroup::addItem(ToggleButton *item)
{
    if (!item || m_items.contains(item))
        return;
    if (item->m_group)
        item->m_group->removeItem(item);
    m_items.append(item);
    item->m_group = this;
    connect(item, &QAbstractButton::toggled, this, [this, item](bool on) { itemToggled(item, on); });
    if (item->isSelected()) {
        if (m_selectedIndex < 0)
            select(int(m_items.size()) - 1);
        else {
            m_updating = true;
            item->setSelected(false);
            m_updating = false;
        }
    }
}

void ToggleGroup::removeItem(ToggleButton *item)
{
    const int index = int(m_items.indexOf(item));
    if (index < 0)
        return;
    // The removed button stays checked; only the group forgets it.
    m_items.removeAt(index);
    item->m_group = nullptr;
    item->disconnect(this);
    if (index == m_selectedIndex) {
        m_selectedIndex = -1;
        emit changed(-1);
    } else if (index < m_selectedIndex) {
        // With index 3 selected, removing item 1 makes it 2; the same item stays selected, so
        // there is no signal.
        --m_selectedIndex;
    }
}

void ToggleGroup::forgetItem(ToggleButton *item)
{
    const int index = int(m_items.indexOf(item));
    if (index < 0)
        return;
    m_items.removeAt(index);
    if (index == m_selectedIndex)
        m_selectedIndex = -1;
    else if (index < m_selectedIndex)
        --m_selectedIndex;
}

void ToggleGroup::removeAllItems()
{
    const bool hadSelection = m_selectedIndex >= 0;
    for (ToggleButton *item : std::as_const(m_items)) {
        item->m_group = nullptr;
        item->disconnect(this);
    }
    m_items.clear();
    m_selectedIndex = -1;
    if (hadSelection)
        emit changed(-1);
}

void ToggleGroup::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_items.size())
        index = -1;
    if (index == m_selectedIndex)
        return;
    select(index);
}

void ToggleGroup::select(int index)
{
    // Without the flag, each setSelected here would re-enter itemToggled and emit extra changes.
    m_updating = true;
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setSelected(i == index);
    m_updating = false;
    m_selectedIndex = index;
    // Emitted last, so listeners see the new index and settled items.
    emit changed(index);
}

void ToggleGroup::itemToggled(ToggleButton *item, bool on)
{
    if (m_updating)
        return;
    const int index = int(m_items.indexOf(item));
    if (on) {
        if (index != m_selectedIndex)
            select(index);
    } else if (index == m_selectedIndex) {
        // The selected item was switched off directly, which leaves the group with no selection.
        m_selectedIndex = -1;
        emit changed(-1);
    }
}
