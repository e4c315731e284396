#pragma once

#include "kit/Screen.h"

class Quad;
class ScreenNavigator;

// What the tablet and the phone main shells share: the inner screen navigator above the tab area at the
// bottom edge (a line, then the tab background). Building it creates the navigator with fade transitions and
// publishes it as `nav` of Model; the subclass gives the tab area's sizes.
class MainShell : public Screen
{
    Q_OBJECT
public:
    ~MainShell() override;

    ScreenNavigator *navigator() const { return m_nav; }
    int tabsHeight() const { return TABS_HEIGHT; }
    int tabsLineHeight() const { return TABS_LINE_HEIGHT; }

protected:
    explicit MainShell(QWidget *parent = nullptr);

    // Builds the navigator and the tab area with the given heights. Sizes and colours are fixed when the
    // shell is built; changes show after a rebuild.
    void build(int tabsHeight, int tabsLineHeight);
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw();

    ScreenNavigator *m_nav = nullptr;
    Quad *m_tabLine = nullptr;
    Quad *m_tabBackground = nullptr;
    int TABS_HEIGHT = 0;
    int TABS_LINE_HEIGHT = 0;
};
