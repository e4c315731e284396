#include "kit/CenteredPanelPopUpContentManager.h"

#include "kit/Kit.h"

CenteredPanelPopUpContentManager::CenteredPanelPopUpContentManager(QObject *parent)
    : BottomDrawerPopUpContentManager(parent)
{
}

BottomDrawer *CenteredPanelPopUpContentManager::createDrawer()
{
    BottomDrawer *d = BottomDrawerPopUpContentManager::createDrawer();
    d->setPlacement(BottomDrawer::Placement::Centered);
    d->setPanelWidth(m_panelWidth > 0 ? m_panelWidth : qRound(512 * Kit::scale()));
    // A new panel starts centred; the keyboard of an earlier opening is gone with it.
    m_keyboardVisible = false;
    return d;
}

void CenteredPanelPopUpContentManager::setKeyboardVisible(bool visible)
{
    m_keyboardVisible = visible;
    if (BottomDrawer *d = drawer())
        d->setKeyboardVisible(visible);
}
