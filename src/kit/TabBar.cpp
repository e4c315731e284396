/*
 * Shows a list of items as a row or column of toggle buttons of which one is selected. setItems
 * replaces the buttons through createTab and hands them to a ToggleGroup, which holds the
 * selection; the bar restacks the tabs on a change and passes the signal on. Placement is done by
 * layoutTabs without a QLayout, so changes to direction, gap or distribution and resizing call it
 * directly, and sizeHint mirrors its arithmetic.
 */
#include "kit/TabBar.h"

#include "kit/AccessiblePressable.h"
#include "kit/ToggleButton.h"
#include "kit/ToggleGroup.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

namespace {

// The tabs are page tabs of a page-tab list for assistive tools: named by their labels, pressable, and
// telling which one is selected.
QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    // Only a toggle button whose direct parent is a TabBar counts as a tab; others fall through to
    // null, which leaves them to other accessibility factories.
    if (auto *tab = qobject_cast<ToggleButton *>(object); tab && qobject_cast<TabBar *>(tab->parent()))
        return new AccessiblePressable(tab, QAccessible::PageTab,
                                       {[](QWidget *w) { static_cast<ToggleButton *>(w)->click(); },
                                        [](QWidget *w, QAccessible::State &s) {
                                            const bool selected =
                                                static_cast<ToggleButton *>(w)->isSelected();
                                            s.selectable = true;
                                            s.selected = selected;
                                            s.checkable = true;
                                            s.checked = selected;
                                        }});
    if (auto *bar = qobject_cast<TabBar *>(object))
        return new QAccessibleWidget(bar, QAccessible::PageTabList);
    return nullptr;
}

void installAccessibleFactory()
{
    static bool installed = false;
    AccessiblePressable::installFactoryOnce(installed, accessibleFactory);
}

} // namespace

TabBar::TabBar(QWidget *parent) : KitBase<QWidget>(parent), m_group(new ToggleGroup(this))
{
    installAccessibleFactory();
    m_group->setSelectionRequired(true);
    connect(m_group, &ToggleGroup::changed, this, [this](int index) {
        // Restacked before the signal goes out, so listeners find the selected tab already on top.
        restack();
        emit changed(index);
    });
}

TabBar::~TabBar()
{
    // Tabs die after this point; keep the group from reporting to a bar that is gone.
    m_group->disconnect(this);
}

int TabBar::selectedIndex() const
{
    return m_group->selectedIndex();
}

void TabBar::setSelectedIndex(int index)
{
    m_group->setSelectedIndex(index);
}

QString TabBar::styleNameFor(int index, int count) const
{
    // The first style wins over the last: a single tab is both, and takes the last style only if
    // no first style is set. An empty name falls through to the general one.
    if (index == 0 && !m_firstStyle.isEmpty())
        return m_firstStyle;
    if (index == count - 1 && !m_lastStyle.isEmpty())
        return m_lastStyle;
    return m_tabStyle;
}

ToggleButton *TabBar::createTab(const TabBarItem &item, int index, int count)
{
    // A factory may be unset or return null; a plain ToggleButton is used then. A tab that the
    // factory made for another parent is moved under the bar, which lays it out and owns it.
    ToggleButton *tab = m_factory ? m_factory(this) : nullptr;
    if (!tab)
        tab = new ToggleButton(this);
    if (tab->parentWidget() != this)
        tab->setParent(this);
    const QString style = styleNameFor(index, count);
    if (!style.isEmpty())
        tab->setStyleName(style);
    tab->ensureInitialized();
    tab->setLabel(item.label);
    tab->setAccessibleName(item.label);
    tab->setDefaultIcon(item.icon);
    // Without a selected icon in the item, the tab keeps whatever it already has.
    if (!item.selectedIcon.isNone())
        tab->setSelectedIcon(item.selectedIcon);
    if (m_iconPosition)
        tab->setIconPosition(*m_iconPosition);
    // Runs last, so the initializer can override the label, icons and icon position set above.
    if (m_initializer)
        m_initializer(tab, item, index);
    return tab;
}

void TabBar::clearTabs()
{
    // The group lets go of the tabs first, because they stay alive until the event loop deletes
    // them.
    m_group->removeAllItems();
    for (ToggleButton *tab : std::as_const(m_tabs)) {
        // Deferred: the tab being replaced may be the one whose tap led here.
        tab->hide();
        tab->deleteLater();
    }
    m_tabs.clear();
}

void TabBar::setItems(const QList<TabBarItem> &items)
{
    // The group is muted while tabs come and go, so its handler does not run for each step. That
    // is why restack() is called by hand below and changed is emitted once at the end, also for an
    // empty list.
    const QSignalBlocker block(m_group);
    clearTabs();
    m_items = items;
    const int n = int(items.size());
    for (int i = 0; i < n; ++i) {
        ToggleButton *tab = createTab(items.at(i), i, n);
        m_tabs.append(tab);
        m_group->addItem(tab);
        // A child added to a parent that is already visible stays hidden until it is shown.
        tab->show();
    }
    m_group->setSelectedIndex(n > 0 ? 0 : -1);
    restack();
    layoutTabs();
    updateGeometry();
    emit changed(m_group->selectedIndex());
}

void TabBar::restack()
{
    // Raising in order puts each tab above the one before it, then the selected one above them
    // all; this shows when a negative gap makes tabs overlap. Without a selection, value() yields
    // null and the plain order stays.
    for (ToggleButton *tab : std::as_const(m_tabs))
        tab->raise();
    if (ToggleButton *sel = m_tabs.value(m_group->selectedIndex()))
        sel->raise();
}

void TabBar::setDirection(Qt::Orientation direction)
{
    m_direction = direction;
    layoutTabs();
    updateGeometry();
}

void TabBar::setGap(qreal gap)
{
    m_gap = gap;
    layoutTabs();
    updateGeometry();
}

void TabBar::setDistributeTabSizes(bool on)
{
    m_distribute = on;
    layoutTabs();
    updateGeometry();
}

// The style names are only stored here; createTab reads them, so existing tabs keep their style
// until the next setItems.
void TabBar::setTabStyleName(const QString &name)
{
    m_tabStyle = name;
}
void TabBar::setFirstTabStyleName(const QString &name)
{
    m_firstStyle = name;
}
void TabBar::setLastTabStyleName(const QString &name)
{
    m_lastStyle = name;
}

void TabBar::setTabStyleNames(const QString &first, const QString &middle, const QString &last)
{
    m_firstStyle = first;
    m_tabStyle = middle;
    m_lastStyle = last;
}

void TabBar::setTabIconPosition(Button::IconPosition position)
{
    // Remembered for tabs created later, and applied to the present ones below.
    m_iconPosition = position;
    for (ToggleButton *tab : std::as_const(m_tabs))
        tab->setIconPosition(position);
    layoutTabs();
}

void TabBar::layoutTabs()
{
    const int n = int(m_tabs.size());
    if (n == 0)
        return;
    const bool horizontal = m_direction == Qt::Horizontal;
    const qreal length = horizontal ? width() : height();
    const int cross = horizontal ? height() : width();
    // Three tabs in a length of 300 with a gap of 10 get (300 - 20) / 3 = 93.33 each.
    const qreal share = (length - m_gap * (n - 1)) / n;
    qreal pos = 0;
    for (int i = 0; i < n; ++i) {
        ToggleButton *tab = m_tabs.at(i);
        qreal len;
        if (m_distribute)
            len = share;
        else
            len = horizontal ? tab->sizeHint().width() : tab->sizeHint().height();
        // Both edges are rounded from the exact position, so rounding errors do not add up: the
        // tabs in that example span 0 to 93, 103 to 197 and 207 to 300. In a bar too short for its
        // gaps the share is negative, and the size is held at 0.
        const int a = qRound(pos);
        const int b = qRound(pos + len);
        if (horizontal)
            tab->setGeometry(a, 0, qMax(0, b - a), cross);
        else
            tab->setGeometry(0, a, cross, qMax(0, b - a));
        pos += len + m_gap;
    }
}

QSize TabBar::sizeHint() const
{
    const int n = int(m_tabs.size());
    if (n == 0)
        return QSize(0, 0);
    const bool horizontal = m_direction == Qt::Horizontal;
    qreal sum = 0, maxLen = 0, maxCross = 0;
    for (ToggleButton *tab : m_tabs) {
        const QSize h = tab->sizeHint();
        const qreal len = horizontal ? h.width() : h.height();
        sum += len;
        maxLen = qMax(maxLen, len);
        maxCross = qMax<qreal>(maxCross, horizontal ? h.height() : h.width());
    }
    // Equal shares must fit the longest tab: lengths 40, 60 and 50 with a gap of 10 need 3 * 60 +
    // 20 = 200 when distributed, otherwise 150 + 20 = 170. A strongly negative gap could push the
    // sum below 0, hence the bound below.
    const qreal length = (m_distribute ? maxLen * n : sum) + m_gap * (n - 1);
    return horizontal ? QSize(qCeil(qMax<qreal>(0, length)), qCeil(maxCross))
                      : QSize(qCeil(maxCross), qCeil(qMax<qreal>(0, length)));
}

void TabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTabs();
}

bool TabBar::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A tab's size hint changed.
        layoutTabs();
        // Passes the change on, so that a layout holding the bar asks for its size hint again.
        updateGeometry();
    }
    return KitBase<QWidget>::event(event);
}
