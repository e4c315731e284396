#include "screens/MainScreen.h"

#include "Model.h"
#include "Theme.h"
#include "components/popups/CustomerModeDeleteLeadPopup.h"
#include "components/popups/NoEditPopup.h"
#include "controller/StorageController.h"
#include "controller/TimerController.h"
#include "kit/PopUpManager.h"
#include "kit/TabBar.h"
#include "screens/Content.h"
#include "screens/Editor.h"
#include "screens/Home.h"
#include "screens/HomeCustomer.h"
#include "screens/Overview.h"
#include "screens/Preferences.h"

#include <QPointer>

MainScreen::MainScreen(QWidget *parent) : MainShell(parent) {}

MainScreen::~MainScreen() = default;

void MainScreen::initialize()
{
    const Model &model = Model::getInstance();
    Metrics metrics;
    metrics.tabsHeight = int(128 * model.SCALE);
    metrics.tabsLineHeight = int(2 * model.SCALE);
    metrics.iconSize = int(52 * model.SCALE);
    metrics.tabStyleName = Theme::TAB_MAIN;
    build(metrics);
}

void MainScreen::registerScreens()
{
    // One line per screen id; each is registered only where its tab belongs (screenWanted). A screen class
    // that is not part of the application yet (the customer home, the content browser, the settings) has no
    // line, and so no tab.
    if (!Model::getInstance().customerMode)
        registerScreen<Home>(HOME, pageData(HOME));
    else
        registerScreen<HomeCustomer>(HOME, pageData(HOME));
    registerScreen<Editor>(EDITOR, pageData(EDITOR));
    registerScreen<Overview>(OVERVIEW);
    registerScreen<Content>(CONTENT, pageData(MORE));
    registerScreen<Preferences>(PREFS);
}

bool MainScreen::customerMode() const
{
    return Model::getInstance().customerMode;
}

bool MainScreen::saveLeavingEditor()
{
    return StorageController::getInstance().leaveEditor();
}

bool MainScreen::customerModeTabChange(const QString &active, const QString &chosen)
{
    Model &model = Model::getInstance();
    const bool open = model.hasOpenLead();
    if (chosen == HOME) {
        if (!open) {
            showScreen(HOME);
            return true;
        }
        // The selection goes back to the screen shown while the visitor decides; nothing is saved.
        if (active == EDITOR || active == CONTENT)
            selectTab(active);
        QPointer<MainScreen> self = this;
        auto *popup = new CustomerModeDeleteLeadPopup(
            [self](const QString &screenId) {
                if (self)
                    self->deleteAndProceed(screenId);
            },
            HOME, &TimerController::getInstance());
        PopUpManager::addPopUp(popup, true, true);
        return true;
    }
    if (chosen == EDITOR) {
        if (!open) {
            newLead();
            return true;
        }
        // A lead the server has confirmed is not edited in customer mode either, so it is never sent again
        // as a local one.
        const int index = model.leadSelected();
        if (model.leads->inRange(index) && model.leads->at(index).status == Model::LEAD_STATUS_XML_VERIFIED) {
            PopUpManager::addPopUp(new NoEditPopup(), true, true);
            return true;
        }
        showScreen(EDITOR);
        return true;
    }
    // Leaving the editor in customer mode saves and validates nothing; the lead stays open.
    showScreen(chosen);
    return true;
}

void MainScreen::deleteAndProceed(const QString &screenId)
{
    StorageController::getInstance().deleteSelectedLead();
    showScreen(screenId);
}

QRect MainScreen::tabBarGeometry() const
{
    const int grid = Model::getInstance().GRID_UNIT;
    return QRect(2 * grid, height() - tabsHeight(), qMax(0, width() - 4 * grid), tabsHeight());
}
