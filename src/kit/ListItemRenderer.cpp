#include "kit/ListItemRenderer.h"

#include "kit/List.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// Rows are plain widgets; give them the list-item role and a press action so that assistive tools (and
// end-to-end drivers over AT-SPI) can read and choose them.
class AccessibleListItem : public QAccessibleWidget
{
public:
    explicit AccessibleListItem(QWidget *w) : QAccessibleWidget(w, QAccessible::ListItem) {}

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction()) {
            if (auto *row = qobject_cast<ListItemRenderer *>(widget()); row && row->isEnabled())
                row->trigger();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto *row = qobject_cast<ListItemRenderer *>(widget())) {
            s.selectable = row->isSelectableForAccessibility();
            s.selected = row->isSelectedForAccessibility();
        }
        return s;
    }
};

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<ListItemRenderer *>(object))
        return new AccessibleListItem(row);
    if (auto *list = qobject_cast<List *>(object))
        return new QAccessibleWidget(list, QAccessible::List);
    return nullptr;
}

void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

ListItemRenderer::ListItemRenderer(QWidget *parent) : KitBase<QWidget>(parent)
{
    installAccessibleFactory();
}

ListItemRenderer::~ListItemRenderer() = default;

bool ListItemRenderer::isSelectableForAccessibility() const
{
    return m_owner ? m_owner->isSelectable() : true;
}

void ListItemRenderer::setData(const QVariant &data)
{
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
        m_owner->tapItem(m_index);
        return;
    }
    emit triggered();
}
