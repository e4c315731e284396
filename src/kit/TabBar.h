#pragma once

#include "kit/Button.h"
#include "kit/Kit.h"
#include "kit/Texture.h"

#include <QVariantMap>
#include <functional>

class ToggleButton;
class ToggleGroup;

struct TabBarItem
{
    QString label;
    Skin icon;
    Skin selectedIcon;
    QVariantMap extra;
};

// A row (or column) of tabs, one ToggleButton per item, exactly one selected (or none: -1).
//
// Tab style names: the first tab carries the first-tab name, the last tab the last-tab name, the others the
// tab name; an empty first or last name falls back to the tab name. A bar with a single tab gives it the
// first-tab name (when set, else the last-tab name, else the tab name).
//
// Tabs are styled when they are created; afterwards the bar gives each its label and icons, the bar's tab
// icon position (when set) and then runs the tab initializer, so these win over the styling.
//
// The gap may be negative: neighbouring tabs then overlap, and the selected tab is drawn above the others.
// `changed` fires whenever the selected index changes: by a tap, by setSelectedIndex and by setItems.
class TabBar : public KitBase<QWidget>
{
    Q_OBJECT
public:
    using TabFactory = std::function<ToggleButton *(TabBar *bar)>;
    using TabInitializer = std::function<void(ToggleButton *tab, const TabBarItem &item, int index)>;

    explicit TabBar(QWidget *parent = nullptr);
    ~TabBar() override;

    QString styleLookupKey() const override { return QStringLiteral("TabBar"); }

    QList<TabBarItem> items() const { return m_items; }
    // Replaces all tabs; selects the first tab (or -1 without items) and emits `changed`.
    void setItems(const QList<TabBarItem> &items);
    int count() const { return int(m_items.size()); }
    TabBarItem itemAt(int index) const { return m_items.value(index); }

    int selectedIndex() const;
    // Out of range means -1 (no tab selected).
    void setSelectedIndex(int index);
    TabBarItem selectedItem() const { return m_items.value(selectedIndex()); }

    ToggleButton *tabAt(int index) const { return m_tabs.value(index); }
    int tabCount() const { return int(m_tabs.size()); }

    Qt::Orientation direction() const { return m_direction; }
    void setDirection(Qt::Orientation direction);
    qreal gap() const { return m_gap; }
    void setGap(qreal gap);
    // On (default): every tab gets the same share of the bar's length. Off: tabs keep their own length.
    bool distributeTabSizes() const { return m_distribute; }
    void setDistributeTabSizes(bool on);

    // Style names given to tabs created after the call (set them before setItems).
    void setTabStyleName(const QString &name);
    void setFirstTabStyleName(const QString &name);
    void setLastTabStyleName(const QString &name);
    void setTabStyleNames(const QString &first, const QString &middle, const QString &last);
    QString tabStyleName() const { return m_tabStyle; }
    QString firstTabStyleName() const { return m_firstStyle; }
    QString lastTabStyleName() const { return m_lastStyle; }

    // Icon position given to every tab after its styling (unset: the styling decides).
    void setTabIconPosition(Button::IconPosition position);
    void setTabFactory(TabFactory factory) { m_factory = std::move(factory); }
    void setTabInitializer(TabInitializer initializer) { m_initializer = std::move(initializer); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

signals:
    void changed(int selectedIndex);

protected:
    // Places the tabs inside the bar; a bar with its own placement overrides this (and sizeHint).
    virtual void layoutTabs();
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    // The style names a tab at `index` of `count` carries.
    QString styleNameFor(int index, int count) const;

private:
    ToggleButton *createTab(const TabBarItem &item, int index, int count);
    void restack();
    void clearTabs();

    QList<TabBarItem> m_items;
    QList<ToggleButton *> m_tabs;
    ToggleGroup *m_group = nullptr;
    Qt::Orientation m_direction = Qt::Horizontal;
    qreal m_gap = 0;
    bool m_distribute = true;
    QString m_tabStyle, m_firstStyle, m_lastStyle;
    std::optional<Button::IconPosition> m_iconPosition;
    TabFactory m_factory;
    TabInitializer m_initializer;
};
