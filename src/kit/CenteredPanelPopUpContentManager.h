#pragma once

#include "kit/BottomDrawerPopUpContentManager.h"

// Shows a picker's content in a panel of panelWidth() centred on the stage, after sliding in from the
// bottom edge, with the same title bar and done button as the bottom drawer. While the soft keyboard is
// shown (setKeyboardVisible) the open panel moves up to topInset() and comes back to the centre after.
class CenteredPanelPopUpContentManager : public BottomDrawerPopUpContentManager
{
    Q_OBJECT
public:
    explicit CenteredPanelPopUpContentManager(QObject *parent = nullptr);

    // Width of the panel (0: a built-in width times Kit::scale(), at most the stage width).
    int panelWidth() const { return m_panelWidth; }
    void setPanelWidth(int width) { m_panelWidth = qMax(0, width); }

    // Soft keyboard shown or hidden for the content (for instance its search field).
    void setKeyboardVisible(bool visible);
    bool isKeyboardVisible() const { return m_keyboardVisible; }

protected:
    BottomDrawer *createDrawer() override;

private:
    int m_panelWidth = 0;
    bool m_keyboardVisible = false;
};
