#include "screens/MainShell.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Quad.h"
#include "kit/ScreenNavigator.h"
#include "screens/dbsearch/DBSearchScreens.h"

MainShell::MainShell(QWidget *parent) : Screen(parent) {}

MainShell::~MainShell() = default;

void MainShell::build(int tabsHeight, int tabsLineHeight)
{
    Model &model = Model::getInstance();
    TABS_HEIGHT = tabsHeight;
    TABS_LINE_HEIGHT = tabsLineHeight;

    m_nav = new ScreenNavigator(this);
    m_nav->setTransition(ScreenNavigator::Transition::Fade);
    m_nav->setAccessibleName(QStringLiteral("main navigator"));
    model.nav = m_nav;
    DBSearchScreens::install();

    const quint32 lineColor = model.theme ? model.theme->COLOR_MAIN_TAB_LINE : 0x989494;
    const quint32 backgroundColor = model.theme ? model.theme->COLOR_MAIN_TAB_BG : 0xEFF0F3;
    m_tabLine = new Quad(this);
    m_tabLine->setColor(lineColor);
    m_tabBackground = new Quad(this);
    m_tabBackground->setColor(backgroundColor);
    draw();
}

void MainShell::draw()
{
    if (!m_nav)
        return;
    const int w = width();
    const int h = height();
    m_nav->setGeometry(0, 0, w, qMax(0, h - TABS_HEIGHT - TABS_LINE_HEIGHT));
    m_tabLine->setGeometry(0, h - TABS_HEIGHT - TABS_LINE_HEIGHT, w, TABS_LINE_HEIGHT);
    m_tabBackground->setGeometry(0, h - TABS_HEIGHT, w, TABS_HEIGHT);
}

void MainShell::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    // After the navigator's own fill-the-parent step, which runs first.
    draw();
}
