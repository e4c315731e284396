#include "screens/MainScreen.h"

#include "Model.h"

MainScreen::MainScreen(QWidget *parent) : MainShell(parent) {}

MainScreen::~MainScreen() = default;

void MainScreen::initialize()
{
    const Model &model = Model::getInstance();
    build(int(128 * model.SCALE), int(2 * model.SCALE));

    // The tab bar ("tab-main") comes here, with its tab items and the screens registered behind them
    // (home, editor, overview, content, prefs by mode), the navigator and tab change handlers, and the start
    // screen. Until those screens exist nothing is registered and nothing is shown.
}
