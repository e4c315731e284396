#include "screens/MainScreenPhone.h"

#include "Model.h"

MainScreenPhone::MainScreenPhone(QWidget *parent) : MainShell(parent) {}

MainScreenPhone::~MainScreenPhone() = default;

void MainScreenPhone::initialize()
{
    const Model &model = Model::getInstance();
    // One pixel of tab line whatever the scale.
    build(int((model.isPhoneXPortrait ? 150 : 100) * model.SCALE), 1);

    // The tab bar ("tab-main-phone", no gap between tabs) comes here, with its tab items and the screens
    // registered behind them (home, editor, overview, more, prefs by mode), the navigator and tab change
    // handlers, and the start screen. Until those screens exist nothing is registered and nothing is shown.
}
