#include "screens/MainScreen.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Quad.h"
#include "kit/ScreenNavigator.h"

MainScreen::MainScreen(QWidget *parent) : Screen(parent) {}

MainScreen::~MainScreen() = default;

void MainScreen::initialize()
{
    Model &model = Model::getInstance();
    // Sizes and colours are fixed when the shell is built; changes show after a rebuild.
    TABS_HEIGHT = int(128 * model.SCALE);
    TABS_LINE_HEIGHT = int(2 * model.SCALE);

    m_nav = new ScreenNavigator(this);
    m_nav->setTransition(ScreenNavigator::Transition::Fade);
    m_nav->setAccessibleName(QStringLiteral("main navigator"));
    model.nav = m_nav;

    // The tab bar ("tab-main") comes here, with its tab items and the screens registered behind them
    // (home, editor, overview, content, prefs by mode), the navigator and tab change handlers, and the start
    // screen. Until those screens exist nothing is registered and nothing is shown.

    const quint32 lineColor = model.theme ? model.theme->COLOR_MAIN_TAB_LINE : 0x989494;
    const quint32 backgroundColor = model.theme ? model.theme->COLOR_MAIN_TAB_BG : 0xEFF0F3;
    m_tabLine = new Quad(this);
    m_tabLine->setColor(lineColor);
    m_tabBackground = new Quad(this);
    m_tabBackground->setColor(backgroundColor);
    draw();
}

void MainScreen::draw()
{
    if (!m_nav)
        return;
    const int w = width();
    const int h = height();
    m_nav->setGeometry(0, 0, w, qMax(0, h - TABS_HEIGHT - TABS_LINE_HEIGHT));
    m_tabLine->setGeometry(0, h - TABS_HEIGHT - TABS_LINE_HEIGHT, w, TABS_LINE_HEIGHT);
    m_tabBackground->setGeometry(0, h - TABS_HEIGHT, w, TABS_HEIGHT);
}

void MainScreen::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    // After the navigator's own fill-the-parent step, which runs first.
    draw();
}
