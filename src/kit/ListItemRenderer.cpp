/*
 * Keeps one row's state and routes what happens to it. In a list, a selection request or a tap
 * goes to the owner; a row with no owner or no index acts on itself. setSelectedState() is where
 * the selected flag really changes, and its hook and accessibility event run only on a real
 * change. The first row constructed also sets up the accessibility interfaces for rows and lists.
 */
#include "kit/ListItemRenderer.h"

#include "kit/AccessiblePressable.h"
#include "kit/List.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// Rows are plain widgets; give them the list-item role and a press action so that assistive tools can read
// and choose them.
QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<ListItemRenderer *>(object))
        return new AccessiblePressable(row, QAccessible::ListItem,
                                       {[](QWidget *w) { static_cast<ListItemRenderer *>(w)->trigger(); },
                                        [](QWidget *w, QAccessible::State &s) {
                                            auto *r = static_cast<ListItemRenderer *>(w);
                                            s.selectable = r->isSelectableForAccessibility();
                                            s.selected = r->isSelectedForAccessibility();
                                        }});
    if (auto *list = qobject_cast<List *>(object))
        return new QAccessibleWidget(list, QAccessible::List);
    // Null lets Qt go on to the other installed factories for this object.
    return nullptr;
}

void installAccessibleFactory()
{
    static bool installed = false;
    AccessiblePressable::installFactoryOnce(installed, accessibleFactory);
}

} // namespace

ListItemRenderer::ListItemRenderer(QWidget *parent) : KitBase<QWidget>(parent)
{
    installAccessibleFactory();
}

ListItemRenderer::~ListItemRenderer() = default;

bool ListItemRenderer::isSelectableForAccessibility() const
{
    // A standalone row has no list that could refuse, so it counts as selectable.
    return m_owner ? m_owner->isSelectable() : true;
}

void ListItemRenderer::setData(const QVariant &data)
{
    // No check for equal data, so handing over the same item again still refreshes the row.
    m_data = data;
    dataChanged();
}

void ListItemRenderer::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    indexChanged();
}

void ListItemRenderer::setSelected(bool selected)
{
    if (m_owner && m_index >= 0) {
        m_owner->rendererRequestsSelection(this, selected);
        return;
    }
    setSelectedState(selected);
}

void ListItemRenderer::setSelectedState(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    selectionChanged();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // The event's state marks which bits changed, not their new values, so this is true for a
        // deselection too.
        changed.selected = true;
        QAccessibleStateChangeEvent ev(this, changed);
        QAccessible::updateAccessibility(&ev);
    }
}

void ListItemRenderer::setDown(bool down)
{
    if (down == m_down)
        return;
    m_down = down;
    downChanged();
}

void ListItemRenderer::trigger()
{
    if (m_owner && m_index >= 0) {
        // In a list this row's own signal is not emitted here; the tap is left to tapItem().
        m_owner->tapItem(m_index);
        return;
    }
    emit triggered();
}
