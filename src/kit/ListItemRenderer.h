#pragma once

#include "kit/Kit.h"

#include <QPointer>
#include <QVariant>

class List;

// One row of a List: a plain kit container that the list creates through its factory, sizes to its own width
// and positions. The list hands it its item (`data`), its position in the data (`index`), its selected state
// and its pressed state; a subclass shows them by overriding the change hooks.
//
// Touch: the list owns taps and drags, so a row leaves mouse events alone (the QWidget defaults pass them on
// to the list). A row that must react to a tap connects to `triggered`; a row that wants to select itself
// calls setSelected(true), which asks its list (a list that is not selectable refuses).
//
// Size: the list asks heightForWidth() when hasHeightForWidth() is true, otherwise sizeHint() (never below
// minimumSize()); the list measures rows with a spare instance, so the hint must follow from the data alone.
class ListItemRenderer : public KitBase<QWidget>
{
    Q_OBJECT
public:
    explicit ListItemRenderer(QWidget *parent = nullptr);
    ~ListItemRenderer() override;

    QString styleLookupKey() const override { return QStringLiteral("ListItemRenderer"); }

    // The item this row shows (an invalid QVariant while the row shows nothing).
    QVariant data() const { return m_data; }
    void setData(const QVariant &data);
    // Position of the item in the list's data; -1 while the row shows nothing.
    int index() const { return m_index; }
    void setIndex(int index);

    bool isSelected() const { return m_selected; }
    // In a list: asks the list to select (or deselect) this row's item. Standalone: sets the state.
    void setSelected(bool selected);
    // True while a touch holds the row.
    bool isDown() const { return m_down; }
    void setDown(bool down);

    // The list that shows this row, or null.
    List *owner() const { return m_owner; }

    // Acts as a tap on the row (used by the list and by accessibility clients).
    void trigger();

    // The selection assistive tools read: the list's own by default; a row whose list keeps a selection of
    // its own (several rows at once, say) answers from that.
    virtual bool isSelectableForAccessibility() const;
    virtual bool isSelectedForAccessibility() const { return isSelected(); }

signals:
    // A tap on the row (emitted before the list's own `triggered`).
    void triggered();

protected:
    // Hooks for subclasses; the base repaints.
    virtual void dataChanged()
    {
        updateGeometry();
        update();
    }
    virtual void indexChanged() {}
    virtual void selectionChanged() { update(); }
    virtual void downChanged() { update(); }

private:
    friend class List;
    void setOwner(List *owner) { m_owner = owner; }
    void setSelectedState(bool selected);

    QVariant m_data;
    int m_index = -1;
    bool m_selected = false;
    bool m_down = false;
    List *m_owner = nullptr;
};
