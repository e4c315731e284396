#pragma once

#include "kit/Button.h"

class ToggleGroup;

// A button with a selected state (shown with the selected skin, icon and text format). A tap toggles the
// selection unless isToggle() is off; `changed` fires on every change, by tap or by code.
class ToggleButton : public Button
{
    Q_OBJECT
public:
    explicit ToggleButton(QWidget *parent = nullptr);
    explicit ToggleButton(const QString &label, QWidget *parent = nullptr);
    ~ToggleButton() override;

    QString styleLookupKey() const override { return QStringLiteral("ToggleButton"); }

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }
    // Whether a tap changes the selection (default on).
    bool isToggle() const { return m_toggle; }
    void setToggle(bool on) { m_toggle = on; }

    // The exclusive group the button belongs to (null: none). Setting one leaves the previous group.
    ToggleGroup *toggleGroup() const;
    void setToggleGroup(ToggleGroup *group);

signals:
    void changed(bool selected);

protected:
    void nextCheckState() override;

private:
    friend class ToggleGroup;
    bool m_toggle = true;
    ToggleGroup *m_group = nullptr;
};
