#pragma once

#include "components/pages/BasePage.h"
#include "utils/XmlUtil.h"
#include "utils/validators/ValidatorResult.h"

#include <QPointer>
#include <functional>

class Button;
class Label;
class LayoutGroup;
class List;
class PagingScrollContainer;
class Quad;
class VariantListCollection;

// The page after the last form page. Each time it becomes the current page it validates the lead again and
// shows the result in its status column: the validated badge, or the incomplete badge with the failures
// (a tap on one scrolls to its page). Its actions column uploads the lead (armed only while it is complete)
// and starts a new lead.
//
// This is the tablet page (columns side by side); the customer-mode and phone pages differ in the texts of
// the upload group, the new-lead group and the column layout.
class FormEndPage : public BasePage
{
    Q_OBJECT
public:
    using ValidateLead = std::function<const QList<ValidatorResult> &()>;

    // Widths of the buttons and their texts, and of the rules above the failure list, in design units.
    static constexpr double ACTION_WIDTH = 512;
    static constexpr double ICON_SIZE = 128;
    static constexpr double RULE_HEIGHT = 2;
    // Columns and gap together on a page above the high-resolution limit, in pixels.
    static constexpr int HIGH_RES_WIDTH = 2000;

    FormEndPage(PagingScrollContainer *scrollContainer, ValidateLead validateFields, const XmlElement &data,
                QWidget *parent = nullptr);
    ~FormEndPage() override;

    void createForm() override;
    void disposeForm() override;
    // Validates the lead and shows the outcome.
    void update() override;

    QPointer<PagingScrollContainer> scrollContainer;
    ValidateLead validateFields;
    // The editor layout's `end_page` element, handed on by the editor; the page reads nothing of it.
    XmlElement data;
    // The failures of the last validation.
    QList<ValidatorResult> results;

    // The controls; they exist between createForm() and disposeForm().
    QPointer<LayoutGroup> col1;
    QPointer<LayoutGroup> col2;
    QPointer<LayoutGroup> completeGroup;
    QPointer<LayoutGroup> incompleteGroup;
    QPointer<Label> incompleteText;
    QPointer<List> list;
    QPointer<LayoutGroup> uploadButtonGroup;
    QPointer<Button> uploadButton;
    QPointer<LayoutGroup> newGroup;
    QPointer<Button> newButton;

    bool isUploadArmed() const { return bool(m_uploadConnection); }
    bool isNewLeadArmed() const { return bool(m_newConnection); }
    // The width of each column for the page's current size.
    int columnWidth() const;

signals:
    // An update has shown its outcome.
    void validated();

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

    // The localisation keys of the upload button and its text.
    virtual QString uploadLabelKey() const { return QStringLiteral("upload"); }
    virtual QString uploadTextKey() const { return QStringLiteral("uploadLeadText"); }
    virtual bool hasNewLeadGroup() const { return true; }
    // Columns one below the other at full width (phones) instead of side by side.
    virtual bool stacksColumns() const { return false; }

private:
    Button *addBadge(LayoutGroup *parent, const QString &icon, const QString &labelKey, const QString &style);
    Label *addText(LayoutGroup *parent, const QString &text, const QString &style);
    LayoutGroup *addGroup(QWidget *parent, double gap);
    void layoutColumns();
    void armUpload(bool armed);
    void armNewLead(bool armed);
    void uploadHandler();
    void newLeadHandler();
    void rowHandler(int index);

    QPointer<LayoutGroup> m_columns;
    QPointer<VariantListCollection> m_listData;
    // Controls as wide as an action (at most the column), and controls as wide as the column.
    QList<QPointer<QWidget>> m_actionWide;
    QList<QPointer<QWidget>> m_columnWide;
    QMetaObject::Connection m_uploadConnection;
    QMetaObject::Connection m_newConnection;
};
