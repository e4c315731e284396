#pragma once

#include "kit/Screen.h"

class Quad;
class ScreenNavigator;

// The tablet main shell (root screen "main"): the inner screen navigator above the tab area at the bottom
// edge. Building it creates the navigator with fade transitions and publishes it as `nav` of Model. The
// tab bar with its tabs and the screens behind them come later; until then the navigator stays empty.
class MainScreen : public Screen
{
    Q_OBJECT
public:
    explicit MainScreen(QWidget *parent = nullptr);
    ~MainScreen() override;

    ScreenNavigator *navigator() const { return m_nav; }
    int tabsHeight() const { return TABS_HEIGHT; }
    int tabsLineHeight() const { return TABS_LINE_HEIGHT; }

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw();

    ScreenNavigator *m_nav = nullptr;
    Quad *m_tabLine = nullptr;
    Quad *m_tabBackground = nullptr;
    int TABS_HEIGHT = 0;
    int TABS_LINE_HEIGHT = 0;
};
