#pragma once

#include <QAccessibleWidget>
#include <functional>

// How assistive tools (and end-to-end drivers over AT-SPI) see a kit control that is chosen by a tap: its
// role, a press action, and what it tells about its selection.
class AccessiblePressable : public QAccessibleWidget
{
public:
    struct Behaviour
    {
        // Runs the control's tap; called only while the control is enabled.
        std::function<void(QWidget *)> press;
        // Adds the control's selection to the state (may be empty).
        std::function<void(QWidget *, QAccessible::State &)> state;
    };

    AccessiblePressable(QWidget *w, QAccessible::Role role, Behaviour behaviour);

    QStringList actionNames() const override;
    void doAction(const QString &name) override;
    QAccessible::State state() const override;

    // Installs `factory` once for the process (each caller keeps its own static flag through `installed`).
    static void installFactoryOnce(bool &installed, QAccessible::InterfaceFactory factory);

private:
    Behaviour m_behaviour;
};
