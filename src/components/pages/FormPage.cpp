/*
 * Turns the field elements of a page into controls by their `type` text and owns the focus chain
 * that some of them join. A subclass has to call startForm() before its first getFormElement(),
 * which hands the chain on and collects each control in `fields`; updateFields() walks that list.
 * The controls are deleted before the chain, both in disposeForm() and in the destructor, because
 * some were given a plain pointer to it.
 */
#include "components/pages/FormPage.h"

#include "components/fields/editor/AutoCompleteField.h"
#include "components/fields/editor/CardField.h"
#include "components/fields/editor/CheckBoxGroupField.h"
#include "components/fields/editor/DateField.h"
#include "components/fields/editor/DropdownField.h"
#include "components/fields/editor/FocusController.h"
#include "components/fields/editor/FotoField.h"
#include "components/fields/editor/LineField.h"
#include "components/fields/editor/RadioGroupField.h"
#include "components/fields/editor/ScannerField2.h"
#include "components/fields/editor/SignatureField.h"
#include "components/fields/editor/SketchField.h"
#include "components/fields/editor/SpacerField.h"
#include "components/fields/editor/TextAreaField.h"
#include "components/fields/editor/TextBlockField.h"
#include "components/fields/editor/TextInputField.h"
#include "components/fields/editor/ToggleField.h"
#include "kit/LayoutGroup.h"
#include "kit/PagingScrollContainer.h"

FormPage::FormPage(const XmlElement &data, PagingScrollContainer *scrollContainer, int pageIndex,
                   FormField::ValidatorLookup getValidatorByFieldID, UpdateActivePages updateActivePages,
                   QWidget *parent)
    : BasePage(parent), data(data), scrollContainer(scrollContainer), pageIndex(pageIndex),
      getValidatorByFieldID(std::move(getValidatorByFieldID)), updateActivePages(std::move(updateActivePages))
{
}

// Left to Qt's parent ownership, the controls would be deleted only after this class's members,
// m_fc among them, were gone.
FormPage::~FormPage()
{
    // The controls go before the focus chain that points at their inputs.
    qDeleteAll(group()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

bool FormPage::isHidden(pugi::xml_node field)
{
    // The match is exact and case-sensitive, so "True" or "1" does not hide the field.
    return Xml::childText(field, "hidden_field") == QLatin1String("true");
}

void FormPage::startForm()
{
    // Replaces any earlier chain, so the controls of a previous build must be gone by now;
    // disposeForm() sees to that.
    m_fc = std::make_unique<FocusController>(this);
    fields.clear();
}

FormField *FormPage::getFormElement(pugi::xml_node field, QWidget *parent)
{
    const XmlElement e = data.sub(field);
    const QString type = Xml::childText(field, "type");
    const auto &lookup = getValidatorByFieldID;
    FormField *f = nullptr;
    // The type names are matched with their case, which is not uniform: "sketch", "foto" and
    // "card" are lower case, "Signature" is not. A new type needs its own branch, or it ends in
    // the fallback below.
    if (type == QLatin1String("Dropdown"))
        f = new DropdownField(e, lookup, this, parent);
    else if (type == QLatin1String("ToggleSwitch"))
        f = new ToggleField(e, lookup, parent);
    else if (type == QLatin1String("CheckboxGroup"))
        f = new CheckBoxGroupField(e, lookup, parent);
    else if (type == QLatin1String("DateCallout"))
        f = new DateField(e, lookup, parent);
    else if (type == QLatin1String("RadioGroup"))
        f = new RadioGroupField(e, lookup, parent);
    else if (type == QLatin1String("TextArea"))
        f = new TextAreaField(e, lookup, m_fc.get(), parent);
    else if (type == QLatin1String("TextInput"))
        f = new TextInputField(e, lookup, m_fc.get(), parent);
    else if (type == QLatin1String("Text"))
        f = new TextBlockField(e, lookup, scrollContainer, parent);
    else if (type == QLatin1String("Line"))
        f = new LineField(e, lookup, parent);
    else if (type == QLatin1String("Spacer"))
        f = new SpacerField(e, lookup, parent);
    else if (type == QLatin1String("AutoFulfill"))
        f = new AutoCompleteField(e, lookup, m_fc.get(), parent);
    else if (type == QLatin1String("Scanner"))
        f = new ScannerField2(e, lookup, updateActivePages, parent);
    else if (type == QLatin1String("sketch"))
        f = new SketchField(e, lookup, parent);
    else if (type == QLatin1String("Signature"))
        f = new SignatureField(e, lookup, scrollContainer, this, parent);
    else if (type == QLatin1String("foto"))
        f = new FotoField(e, lookup, updateActivePages, parent);
    else if (type == QLatin1String("card"))
        f = new CardField(e, lookup, updateActivePages, parent);
    // A type without a branch, say "Slider", gets a block with the text "unknown field type
    // (Slider)", so the page can still be built and the caller does not receive null.
    if (!f) {
        auto *block = new TextBlockField(e, lookup, nullptr, parent);
        block->alternativeText = QStringLiteral("unknown field type (") + type + QLatin1Char(')');
        f = block;
    }
    fields.append(f);
    return f;
}

void FormPage::disposeForm()
{
    fields.clear();
    // Each control releases its validator as it goes.
    qDeleteAll(group()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // Only now, after the controls that were handed its pointer have been deleted.
    m_fc.reset();
    BasePage::disposeForm();
}

void FormPage::updateFields()
{
    // Goes through the fields in the order they were built. An entry whose control was deleted in
    // the meantime reads null and is skipped; after disposeForm() the list is empty and nothing
    // happens.
    for (const QPointer<FormField> &f : std::as_const(fields))
        if (f)
            f->update();
}
