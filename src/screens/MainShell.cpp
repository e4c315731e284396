#include "screens/MainShell.h"

#include "Model.h"
#include "Theme.h"
#include "components/popups/NoEditPopup.h"
#include "components/popups/NoLeadPopup.h"
#include "components/popups/ValidationPopup.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "kit/Quad.h"
#include "kit/ScreenNavigator.h"
#include "kit/TabBar.h"
#include "kit/TextureAtlas.h"
#include "kit/ToggleButton.h"
#include "screens/EditorBase.h"
#include "utils/Logger.h"

#include <QPointer>

namespace {
void log(const QString &line)
{
    Logger::getInstance().log(line);
}

// The five tabs in their order: screen id (the content tab's is the device's), text key, atlas icon.
struct TabSpec
{
    const char *screen;
    const char *key;
    const char *icon;
};
constexpr TabSpec TAB_SPECS[] = {
    {"home", "home", "icon_home_64"},          {"editor", "editor", "icon_lead_64"},
    {"overview", "overview", "icon_leads_64"}, {"", "contents", "icon_info_64"},
    {"prefs", "settings", "icon_prefs_64"},
};
const QString SCREEN_KEY = QStringLiteral("screen");
} // namespace

MainShell::MainShell(QWidget *parent) : Screen(parent) {}

MainShell::~MainShell() = default;

XmlElement MainShell::layoutPage(const QString &type)
{
    const Model &model = Model::getInstance();
    if (model.layout.isNull())
        return XmlElement();
    for (pugi::xml_node page : Xml::descendants(model.layout.node(), "page"))
        if (Xml::childText(page, "type") == type)
            return model.layout.sub(page);
    return XmlElement();
}

QVariantMap MainShell::pageData(const QString &type)
{
    return {{QStringLiteral("data"), QVariant::fromValue(layoutPage(type))}};
}

bool MainShell::screenWanted(const QString &id) const
{
    const Model &model = Model::getInstance();
    const bool multimedia = model.multimediaMode;
    if (id == HOME || id == EDITOR)
        return !multimedia;
    if (id == OVERVIEW)
        return !multimedia && !customerMode();
    if (id == contentScreenID())
        return !layoutPage(MORE).isNull();
    if (id == PREFS)
        return !customerMode();
    return true;
}

void MainShell::registerFactory(const QString &id, std::function<QWidget *()> factory,
                                const QVariantMap &properties)
{
    m_nav->addScreen(id, std::move(factory), properties);
}

void MainShell::build(const Metrics &metrics)
{
    Model &model = Model::getInstance();
    // 1. The sizes of the device.
    TABS_HEIGHT = metrics.tabsHeight;
    TABS_LINE_HEIGHT = metrics.tabsLineHeight;
    m_iconSize = metrics.iconSize;

    // 2. The inner navigator, published for every other screen.
    m_nav = new ScreenNavigator(this);
    m_nav->setTransition(ScreenNavigator::Transition::Fade);
    m_nav->setAccessibleName(QStringLiteral("main navigator"));
    model.nav = m_nav;

    // 3. The tab bar with the device's tab style.
    m_tabs = new TabBar(this);
    m_tabs->setTabStyleName(metrics.tabStyleName);
    if (metrics.tabGap)
        m_tabs->setGap(*metrics.tabGap);
    m_tabs->setAccessibleName(QStringLiteral("main tabs"));

    // 4. The registrations, then the tabs of the registered screens.
    registerScreens();

    // 5. The tab bar follows the navigator; the navigator, the line and the background, in this order.
    connect(m_nav, &ScreenNavigator::changed, this, &MainShell::navChangeHandler);
    const quint32 lineColor = model.theme ? model.theme->COLOR_MAIN_TAB_LINE : 0x989494;
    const quint32 backgroundColor = model.theme ? model.theme->COLOR_MAIN_TAB_BG : 0xEFF0F3;
    m_tabLine = new Quad(this);
    m_tabLine->setColor(lineColor);
    m_tabBackground = new Quad(this);
    m_tabBackground->setColor(backgroundColor);

    // 6. The items, then the rules (the first tab's selection by setItems runs none), the bar on top.
    buildTabs();
    connect(m_tabs, &TabBar::changed, this, &MainShell::tabChangeHandler);
    m_tabs->raise();
    draw();

    // 7. The start screen.
    showStartScreen();
}

void MainShell::buildTabs()
{
    const Model &model = Model::getInstance();
    const quint32 text = model.theme ? model.theme->COLOR_MAIN_TAB_TEXT : 0x989494;
    const quint32 selected = model.theme ? model.theme->COLOR_MAIN_TAB_TEXT_SELECTED : 0x034266;
    QList<TabBarItem> items;
    for (const TabSpec &spec : TAB_SPECS) {
        const QString screen = *spec.screen ? QString::fromLatin1(spec.screen) : contentScreenID();
        if (!screenWanted(screen) || !m_nav->has(screen))
            continue;
        TabBarItem item;
        item.label = model.text(QString::fromLatin1(spec.key)).toUpper();
        const QString icon = QString::fromLatin1(spec.icon);
        if (model.atlas && model.atlas->hasTexture(icon)) {
            const Texture texture = model.atlas->getTexture(icon);
            item.icon = Skin::image(texture, text);
            item.selectedIcon = Skin::image(texture, selected);
        }
        item.extra.insert(SCREEN_KEY, screen);
        items.append(item);
    }
    const QSizeF icon(m_iconSize, m_iconSize);
    m_tabs->setTabInitializer([icon](ToggleButton *tab, const TabBarItem &, int) { tab->setIconSize(icon); });
    m_tabs->setItems(items);
}

void MainShell::showStartScreen()
{
    const Model &model = Model::getInstance();
    if (!model.multimediaMode)
        showScreen(HOME);
    else if (m_nav->has(contentScreenID()))
        showScreen(contentScreenID());
    else
        showScreen(PREFS);
}

QStringList MainShell::tabScreens() const
{
    QStringList out;
    if (!m_tabs)
        return out;
    for (const TabBarItem &item : m_tabs->items())
        out << item.extra.value(SCREEN_KEY).toString();
    return out;
}

int MainShell::tabIndexOf(const QString &screen) const
{
    return int(tabScreens().indexOf(screen));
}

void MainShell::selectTab(const QString &screen)
{
    const int index = tabIndexOf(screen);
    if (index >= 0 && m_tabs->selectedIndex() != index)
        m_tabs->setSelectedIndex(index);
}

void MainShell::showScreen(const QString &id)
{
    if (!m_nav)
        return;
    if (!m_nav->has(id)) {
        log(QStringLiteral("MainShell: no screen is registered under \"") + id +
            QStringLiteral("\"; nothing shown"));
        return;
    }
    m_nav->show(id);
}

void MainShell::navChangeHandler()
{
    // The rules run again on this selection and stop at once: the navigator shows that tab's screen already.
    selectTab(m_nav->activeScreenID());
}

void MainShell::tabChangeHandler()
{
    Model &model = Model::getInstance();
    const QString active = m_nav->activeScreenID();
    const QString chosen = m_tabs->selectedItem().extra.value(SCREEN_KEY).toString();
    // 1. The tab of the screen shown (also when the selection was set back by code).
    if (chosen == active)
        return;
    // 2. Customer mode.
    if (customerMode() && customerModeTabChange(active, chosen))
        return;
    // 3. Leaving the editor: save, then validate.
    if (active == EDITOR) {
        if (!saveLeavingEditor()) {
            // The open lead is not on disk: the editor stays, its tab selected; the controller told the user.
            log(QStringLiteral("MainShell: the lead could not be saved; the editor stays"));
            selectTab(EDITOR);
            return;
        }
        QPointer<EditorBase> editor = qobject_cast<EditorBase *>(m_nav->activeScreen());
        const QList<ValidatorResult> failures = editor ? editor->validateLead() : QList<ValidatorResult>();
        if (failures.isEmpty()) {
            showScreen(chosen);
            return;
        }
        selectTab(EDITOR);
        QPointer<MainShell> self = this;
        auto *popup = new ValidationPopup(
            chosen,
            [self](const QString &id) {
                if (self)
                    self->showScreen(id);
            },
            failures,
            [editor](int index) {
                if (editor)
                    editor->gotoPage(index);
            });
        PopUpManager::addPopUp(popup, true, true);
        return;
    }
    // 4. Entering the editor.
    if (chosen == EDITOR) {
        if (model.hasOpenLead()) {
            const int index = model.leadSelected();
            const QString status = model.leads->inRange(index) ? model.leads->at(index).status : QString();
            if (status == Model::LEAD_STATUS_XML_VERIFIED) {
                // The selection stays on the editor tab over the screen shown.
                PopUpManager::addPopUp(new NoEditPopup(), true, true);
                return;
            }
            showScreen(EDITOR);
            return;
        }
        QPointer<MainShell> self = this;
        auto *popup = new NoLeadPopup(
            [self] {
                if (self)
                    self->newLead();
            },
            [self] {
                if (self)
                    self->toLeads();
            });
        PopUpManager::addPopUp(popup, true, true);
        return;
    }
    // 5. Any other tab.
    showScreen(chosen);
}

void MainShell::newLead()
{
    const Model &model = Model::getInstance();
    StorageController &storage = StorageController::getInstance();
    if (model.disasterStruck) {
        storage.showDisasterPopup();
        return;
    }
    storage.createNewLead();
    // An editor already shown would keep the lead it was built on: the new one gets a new editor.
    if (m_nav->activeScreenID() == EDITOR)
        m_nav->clear();
    showScreen(EDITOR);
}

void MainShell::toLeads()
{
    showScreen(OVERVIEW);
    selectTab(OVERVIEW);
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
    m_tabs->setGeometry(tabBarGeometry());
}

void MainShell::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    // After the navigator's own fill-the-parent step, which runs first.
    draw();
}
