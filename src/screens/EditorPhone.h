#pragma once

#include "screens/EditorBase.h"

class Header;
class ScrollContainer;
class SubTabBarPhone;
class TabBar;
struct TabBarItem;

// The phone editor: a header titled with the lead's name, a row of icon-only category tabs, one scrolling
// strip with a tab for every page of every category and the finish tab, and the form pages with the end
// page behind them. The page tabs follow the pages; a category tab leads to its first page tab.
class EditorPhone : public EditorBase
{
    Q_OBJECT
public:
    explicit EditorPhone(QWidget *parent = nullptr);
    ~EditorPhone() override;

    // A category tab: the category's name (the tab itself shows only the icon), its icon's texture name and
    // the page index of its first page (for a category without pages, the page after the ones before it).
    struct CatNav
    {
        QString name;
        QString iconName;
        int firstPageIndex = 0;
    };
    // A page tab, one per page index, the finish tab last: its label and the category tab holding it.
    struct PageNav
    {
        QString label;
        int catIndex = 0;
    };

    QList<CatNav> catNavData;
    QList<PageNav> pageNavData;
    int tabHeight = 0;
    int iconSize = 0;
    // Set while the page tabs select a category tab themselves, so that change is not taken as a tap.
    bool skipNextCatTabChange = false;

    Header *header = nullptr;
    TabBar *catTabs = nullptr;
    ScrollContainer *tabStrip = nullptr;
    SubTabBarPhone *subTabs = nullptr;

    // Scrolls the tab strip so the selected page tab is centred (within the strip's ends).
    void updateTabBarPosition();

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;
    FormPage *createFormPage(const XmlElement &page, int index) override;
    BasePage *createEndPage(const XmlElement &endPage) override;
    void followPage(int index) override;
    QRect containerGeometry() const override;
    // Phones keep the current page and its neighbours built, whatever the screen size.
    bool currentPageOnly() const override { return false; }

private:
    void buildNavigation();
    QList<TabBarItem> catItems() const;
    QList<TabBarItem> pageItems() const;
    void catTabChanged(int index);
    void subTabChanged(int index);
    void layoutEditor();

    int m_catSerial = 0;
};
