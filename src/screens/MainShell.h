#pragma once

#include "kit/Screen.h"
#include "utils/XmlUtil.h"

#include <QVariantMap>
#include <functional>
#include <optional>

class Quad;
class ScreenNavigator;
class TabBar;

// What the tablet and the phone main shells share: the inner screen navigator above the tab area at the
// bottom edge (a line, then the tab background, with the tab bar on top), the tabs of the device and mode,
// the screens registered behind them, and the rules that guard the open lead when a tab is chosen. Building
// it creates the navigator with fade transitions and publishes it as `nav` of Model.
//
// A tab exists when its condition holds and its screen is registered: the subclasses register one line per
// screen id in registerScreens(), so a screen that is not built into the application has no tab.
class MainShell : public Screen
{
    Q_OBJECT
public:
    static inline const QString HOME = QStringLiteral("home");
    static inline const QString EDITOR = QStringLiteral("editor");
    static inline const QString OVERVIEW = QStringLiteral("overview");
    static inline const QString CONTENT = QStringLiteral("content");
    static inline const QString MORE = QStringLiteral("more");
    static inline const QString PREFS = QStringLiteral("prefs");

    ~MainShell() override;

    ScreenNavigator *navigator() const { return m_nav; }
    TabBar *tabBar() const { return m_tabs; }
    int tabsHeight() const { return TABS_HEIGHT; }
    int tabsLineHeight() const { return TABS_LINE_HEIGHT; }
    int iconSize() const { return m_iconSize; }
    // The screen ids of the tabs, in tab order.
    QStringList tabScreens() const;
    // The index of the tab of `screen`, -1 when there is none.
    int tabIndexOf(const QString &screen) const;
    // The id of the content tab on this device ("content" on tablets, "more" on phones).
    virtual QString contentScreenID() const = 0;

    // The first `page` of the layout document whose `type` text is `type`; null when there is none.
    static XmlElement layoutPage(const QString &type);

    // Makes the tab bar follow the navigator.
    void navChangeHandler();
    // The tab-change rules, run on every change of the tab bar's selection.
    void tabChangeHandler();
    // The new-lead step: the recovery message while disasterStruck is set, else a new lead in the editor.
    void newLead();
    // Shows "overview" and selects its tab.
    void toLeads();
    // Shows the screen registered under `id`; an id that is not registered is logged and changes nothing.
    void showScreen(const QString &id);

protected:
    struct Metrics
    {
        int tabsHeight = 0;
        int tabsLineHeight = 0;
        int iconSize = 0;
        QString tabStyleName;
        // Unset: the kit's default gap between tabs.
        std::optional<qreal> tabGap;
    };

    explicit MainShell(QWidget *parent = nullptr);

    // Builds the shell: navigator, tab area, registrations, tabs, listeners, start screen.
    void build(const Metrics &metrics);
    void resizeEvent(QResizeEvent *event) override;

    // One registerScreen line per screen id the device knows.
    virtual void registerScreens() = 0;
    // Registers `T` under `id` when the id's condition holds for this device and mode.
    template<class T> void registerScreen(const QString &id, const QVariantMap &properties = {})
    {
        if (screenWanted(id))
            registerFactory(
                id, []() -> QWidget * { return new T(); }, properties);
    }
    void registerFactory(const QString &id, std::function<QWidget *()> factory,
                         const QVariantMap &properties);
    // The registration data of a screen that takes the layout page of `type` ("data").
    static QVariantMap pageData(const QString &type);
    // Whether the tab and the screen of `id` belong to this device in the current mode.
    bool screenWanted(const QString &id) const;
    // Customer mode as this device knows it (never on a phone).
    virtual bool customerMode() const { return false; }
    // Writes the open lead when the editor is left; false when that failed (reported by the controller).
    virtual bool saveLeavingEditor() = 0;
    // The customer-mode rules; true when they handled the change from `active` to `chosen`.
    virtual bool customerModeTabChange(const QString &active, const QString &chosen)
    {
        Q_UNUSED(active);
        Q_UNUSED(chosen);
        return false;
    }
    // The tab bar's place in the shell.
    virtual QRect tabBarGeometry() const = 0;
    // Selects the tab of `screen` (no change when it has none).
    void selectTab(const QString &screen);

private:
    void draw();
    void buildTabs();
    void showStartScreen();

    ScreenNavigator *m_nav = nullptr;
    TabBar *m_tabs = nullptr;
    Quad *m_tabLine = nullptr;
    Quad *m_tabBackground = nullptr;
    int TABS_HEIGHT = 0;
    int TABS_LINE_HEIGHT = 0;
    int m_iconSize = 0;
};
