#pragma once

#include "components/fields/editor/FormField.h"
#include "components/pages/BasePage.h"

#include <QPointer>
#include <functional>
#include <memory>

class FocusController;
class PagingScrollContainer;

// What the tablet and phone form pages share: the page element they show, the field-type switch that turns a
// field element into its control, the built controls and the page's focus chain. The two differ only in how
// createForm() lays the controls out.
class FormPage : public BasePage
{
    Q_OBJECT
public:
    using UpdateActivePages = std::function<void()>;

    FormPage(const XmlElement &data, PagingScrollContainer *scrollContainer, int pageIndex,
             FormField::ValidatorLookup getValidatorByFieldID, UpdateActivePages updateActivePages,
             QWidget *parent = nullptr);
    ~FormPage() override;

    void disposeForm() override;
    void updateFields() override;

    // Whether a field element gets no control ("hidden_field" is "true").
    static bool isHidden(pugi::xml_node field);

    XmlElement data;
    QPointer<PagingScrollContainer> scrollContainer;
    int pageIndex = 0;
    QList<QPointer<FormField>> fields;
    FocusController *focusController() const { return m_fc.get(); }

protected:
    // The control of a field element by its type (a text block naming the type for one it does not know),
    // appended to `fields`.
    FormField *getFormElement(pugi::xml_node field, QWidget *parent);
    void startForm();

    FormField::ValidatorLookup getValidatorByFieldID;
    UpdateActivePages updateActivePages;

private:
    std::unique_ptr<FocusController> m_fc;
};
