#include "screens/MainScreenPhone.h"

#include "Model.h"
#include "Theme.h"
#include "components/popups/ServicePopup.h"
#include "controller/StorageController.h"
#include "screens/Content.h"
#include "screens/EditorPhone.h"
#include "screens/HomePhone.h"
#include "screens/OverviewPhone.h"
#include "screens/PreferencesPhone.h"

MainScreenPhone::MainScreenPhone(QWidget *parent) : MainShell(parent) {}

MainScreenPhone::~MainScreenPhone() = default;

void MainScreenPhone::initialize()
{
    const Model &model = Model::getInstance();
    Metrics metrics;
    metrics.tabsHeight = int((model.isPhoneXPortrait ? 150 : 100) * model.SCALE);
    // One pixel of tab line whatever the scale.
    metrics.tabsLineHeight = 1;
    metrics.iconSize = int(46 * model.SCALE);
    metrics.tabStyleName = Theme::TAB_MAIN_PHONE;
    metrics.tabGap = 0;
    build(metrics);
}

void MainScreenPhone::registerScreens()
{
    // One line per screen id; each is registered only where its tab belongs (screenWanted). A screen class
    // that is not part of the application yet (the phone editor, the content browser, the settings) has no
    // line, and so no tab.
    registerScreen<HomePhone>(HOME, pageData(HOME));
    registerScreen<EditorPhone>(EDITOR, pageData(EDITOR));
    registerScreen<OverviewPhone>(OVERVIEW);
    registerScreen<Content>(MORE, pageData(MORE));
    registerScreen<PreferencesPhone>(PREFS);
}

bool MainScreenPhone::saveLeavingEditor()
{
    StorageController &storage = StorageController::getInstance();
    if (storage.saveCurrentLead())
        return true;
    // The phone's save reports nothing itself: the user must know the lead is not on disk.
    auto *popup = new ServicePopup();
    connect(popup, &ServicePopup::removed, popup, &QObject::deleteLater);
    const Model &model = Model::getInstance();
    const QString reason = storage.lastSaveFailure();
    popup->showError(model.text(QStringLiteral("error")),
                     reason.isEmpty() ? StorageController::LEAD_NOT_SAVED : reason);
    return false;
}

QRect MainScreenPhone::tabBarGeometry() const
{
    const Model &model = Model::getInstance();
    const int raise = model.isPhoneXPortrait ? int(20 * model.SCALE) : 0;
    return QRect(0, height() - tabsHeight() - raise, width(), tabsHeight());
}
