#pragma once

#include <QList>
#include <QObject>

class ToggleButton;

// An exclusive selection over toggle buttons (radios, tabs): at most one item is selected. `changed` fires
// once per change of the selected index, whether a tap, an item's setSelected or setSelectedIndex made it;
// an index that shifts because an earlier item was removed is no change.
class ToggleGroup : public QObject
{
    Q_OBJECT
public:
    explicit ToggleGroup(QObject *parent = nullptr);
    ~ToggleGroup() override;

    // Adds the item at the end. A selected item becomes the group's selection when the group has none;
    // otherwise it is deselected.
    void addItem(ToggleButton *item);
    void removeItem(ToggleButton *item);
    void removeAllItems();
    int count() const { return int(m_items.size()); }
    ToggleButton *itemAt(int index) const { return m_items.value(index); }
    int indexOf(ToggleButton *item) const { return int(m_items.indexOf(item)); }

    int selectedIndex() const { return m_selectedIndex; }
    // -1 (or any index out of range) deselects.
    void setSelectedIndex(int index);
    ToggleButton *selectedItem() const { return m_items.value(m_selectedIndex); }
    void setSelectedItem(ToggleButton *item) { setSelectedIndex(indexOf(item)); }

    // When on, a tap on the selected item keeps it selected (code can still set -1). Default off.
    bool isSelectionRequired() const { return m_selectionRequired; }
    void setSelectionRequired(bool on) { m_selectionRequired = on; }

signals:
    void changed(int selectedIndex);

private:
    friend class ToggleButton;
    // A destroyed item leaves without a notification (its owners are being torn down too).
    void forgetItem(ToggleButton *item);
    void itemToggled(ToggleButton *item, bool on);
    void select(int index);

    QList<ToggleButton *> m_items;
    int m_selectedIndex = -1;
    bool m_selectionRequired = false;
    bool m_updating = false;
};
