#pragma once

#include "components/fields/editor/FormField.h"
#include "kit/Screen.h"
#include "utils/validators/ValidatorResult.h"

#include <QPointer>
#include <memory>

class BasePage;
class FormPage;
class LeadValidation;
class PagingScrollContainer;

// What the tablet and phone editors share: the open lead's pages in a horizontally paged container followed
// by the end page, the lead's rules, the window of built pages around the current one, and the page shown
// last remembered in the lead. The subclasses add their navigation and layout.
class EditorBase : public Screen
{
    Q_OBJECT
    Q_PROPERTY(XmlElement data MEMBER data)
public:
    explicit EditorBase(QWidget *parent = nullptr);
    ~EditorBase() override;

    // The layout page of type "editor" (set by the shell before the screen initialises).
    XmlElement data;

    // Runs every rule of the lead and sets its status; the failures, single ones first, then groups.
    const QList<ValidatorResult> &validateLead();
    // Scrolls to the page of that index over a second.
    void gotoPage(int index);
    void dispose() override;

    // The form pages in page order, then the end page.
    QList<QPointer<BasePage>> pages;
    // Every `page` element of the lead at any depth, in document order.
    QList<pugi::xml_node> pageList;
    PagingScrollContainer *container() const { return m_container; }
    LeadValidation *validation() const { return m_validation.get(); }
    bool highRes = false;
    bool initialized = false;
    // Whether the pages have been built (after the screen's transition).
    bool pagesBuilt() const { return !pages.isEmpty(); }

    // The page index a lead's selectedPageIndex names: 0 when absent, not a number or out of range.
    static int storedPageIndex(pugi::xml_node leadRoot, int pageCount);

signals:
    // The page window moved; the current page is `index`.
    void pageChanged(int index);
    // validateLead() ran and found `failures` failed rules.
    void leadValidated(int failures);

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;
    // A form page of the device for the page element `index`.
    virtual FormPage *createFormPage(const XmlElement &page, int index) = 0;
    // Navigation to follow the page the container shows (while it moves, too).
    virtual void followPage(int index) { Q_UNUSED(index); }
    // Called when the page window moved to `index`.
    virtual void currentPageChanged(int index) { Q_UNUSED(index); }
    // Places the paging container.
    virtual QRect containerGeometry() const { return rect(); }
    // The navigator's transition into the editor has ended: build the pages.
    void buildPages();
    void updateActivePages();
    // Ignore the container's notifications for a moment (while the editor moves it itself).
    void pauseScrollListening(double seconds);
    bool hasOpenLead() const { return m_hasLead; }

private:
    void scrollComplete();
    void applyPageWindow(int current);

    PagingScrollContainer *m_container = nullptr;
    std::unique_ptr<LeadValidation> m_validation;
    bool m_hasLead = false;
    bool m_listening = false;
    int m_listenSerial = 0;
    QSize m_lastSize;
};
