/*
 * Presents a kit control to assistive tools by wrapping QAccessibleWidget: the press action and
 * the extra state go to the Behaviour callbacks, and other action names go to the base class.
 */
#include "kit/AccessiblePressable.h"

#include <QWidget>

AccessiblePressable::AccessiblePressable(QWidget *w, QAccessible::Role role, Behaviour behaviour)
    : QAccessibleWidget(w, role), m_behaviour(std::move(behaviour))
{
}

QStringList AccessiblePressable::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void AccessiblePressable::doAction(const QString &name)
{
    if (name == pressAction()) {
        // A press on a disabled control, or one without a callback, is dropped here and not passed
        // to the base class.
        if (widget()->isEnabled() && m_behaviour.press)
            m_behaviour.press(widget());
        return;
    }
    QAccessibleWidget::doAction(name);
}

QAccessible::State AccessiblePressable::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (m_behaviour.state)
        m_behaviour.state(widget(), s);
    return s;
}

void AccessiblePressable::installFactoryOnce(bool &installed, QAccessible::InterfaceFactory factory)
{
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}
