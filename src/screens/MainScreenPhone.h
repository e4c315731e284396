#pragma once

#include "kit/Screen.h"

class Quad;
class ScreenNavigator;

// The phone main shell (root screen "main" when the model says phone): as MainScreen, with the phone's
// sizes. The tab bar ("tab-main-phone") and its screens come later; until then the navigator stays empty.
class MainScreenPhone : public Screen
{
    Q_OBJECT
public:
    explicit MainScreenPhone(QWidget *parent = nullptr);
    ~MainScreenPhone() override;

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
