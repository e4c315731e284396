#pragma once

#include "screens/EditorBase.h"

class Button;
class EditorHeader;
class SubTabBarTablet;
class TabBar;
struct TabBarItem;

// The tablet editor: the header with the lead's name and creation time, one category tab per `cat` and the
// finish tab on the same line, the wrapping page tabs of the chosen category below, and the form pages.
class Editor : public EditorBase
{
    Q_OBJECT
public:
    explicit Editor(QWidget *parent = nullptr);
    ~Editor() override;

    // One entry per page index, the end page last: the category tab holding it and its place among that
    // category's page tabs.
    struct PageNav
    {
        int catIndex = 0;
        int subIndex = 0;
    };
    // A page tab: its label and page index.
    struct SubNav
    {
        QString label;
        int pageIndex = 0;
    };
    // A category tab: label, first page index and page tabs (none for the finish tab).
    struct CatNav
    {
        QString label;
        QString iconName;
        int firstPageIndex = 0;
        QList<SubNav> subNavData;
    };

    QList<CatNav> catNavData;
    QList<PageNav> pageNavData;
    int tabHeight = 0;
    int headerWidth = 0;
    int iconSize = 0;

    EditorHeader *header = nullptr;
    TabBar *catTabs = nullptr;
    SubTabBarTablet *subTabs = nullptr;
    Button *prevButton = nullptr;
    Button *nextButton = nullptr;

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;
    FormPage *createFormPage(const XmlElement &page, int index) override;
    BasePage *createEndPage(const XmlElement &endPage) override;
    void followPage(int index) override;
    void currentPageChanged(int index) override;
    QRect containerGeometry() const override;

private:
    void buildNavigation();
    QList<TabBarItem> catItems() const;
    void setSubItems(int catIndex);
    void catTabChanged(int index);
    void subTabChanged(int index);
    void updatePageNav(int index);
    void layoutEditor();

    bool m_ignoreCat = false;
    bool m_ignoreSub = false;
    int m_subSerial = 0;
};
