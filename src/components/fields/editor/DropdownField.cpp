/*
 * Fills a picker with the field's options and stores the chosen position back into the element.
 * initialize() builds one of two pickers and selects the stored position; from then on each change
 * the picker reports goes through write(), which also re-validates. update() takes the opposite
 * way, from the element to the picker. Positions read from the element pass through clamped(),
 * which relies on the option count taken at build time.
 */
#include "components/fields/editor/DropdownField.h"

#include "Model.h"
#include "Theme.h"
#include "components/PickerListSearch.h"
#include "components/fields/editor/ChoiceOptions.h"
#include "kit/Button.h"
#include "kit/ListCollection.h"
#include "utils/validators/FieldValidator.h"

DropdownField::DropdownField(const XmlElement &data, ValidatorLookup getValidatorByFieldID, QWidget *page,
                             QWidget *parent)
    : FormField(data, std::move(getValidatorByFieldID), parent), page(page)
{
}

int DropdownField::clamped(int index) const
{
    // With three options, 0 to 2 pass unchanged, while 3 or -4 gives -1, no selection.
    return index >= 0 && index < m_optionCount ? index : -1;
}

void DropdownField::initialize()
{
    FormField::initialize();
    const pugi::xml_node n = data.node();
    QVariantList items;
    for (pugi::xml_node o : ChoiceOptions::options(n))
        items.append(QVariant::fromValue(data.sub(o)));
    // Must be set before the start selection below, because clamped() would turn every position
    // into -1 with a count of 0.
    m_optionCount = int(items.size());
    const QString lang = model->lang;
    auto label = [lang](const QVariant &item) {
        return Xml::nameText(item.value<XmlElement>().node(), lang);
    };

    const bool search = Xml::childText(n, "search") == QLatin1String("true");
    if (search || model->isPhone) {
        auto *p = new PickerListSearch(this);
        p->showSearch = search;
        p->setLabelFunction(label);
        p->setData(items);
        picker = p;
    } else {
        picker = new PickerListTitle(this);
        picker->setLabelFunction(label);
        m_items = new VariantListCollection(this);
        m_items->setItems(items);
        picker->setDataProvider(m_items);
    }
    picker->setTitle(Xml::nameText(n, lang));
    picker->setButtonStyleName(Theme::BUTTON_PICKER);
    picker->setPrompt(model->text(QStringLiteral("pleaseChoose")));
    picker->setAccessibleName(accessibleFieldName());
    picker->button()->setAccessibleName(accessibleFieldName());

    // Nothing is written at build time.
    const QString v = readValue();
    // An empty value or "-1" selects position 0. With three options "1" selects the second, and
    // "7" selects nothing.
    picker->setSelectedIndex(!v.isEmpty() && v != QLatin1String("-1") ? clamped(FieldValidator::toInt32(v))
                                                                      : 0);
    // Connected after the start selection, so that selection cannot reach write().
    connect(picker, &PickerList::changed, this, [this] { write(picker->selectedIndex()); });
}

void DropdownField::write(int index)
{
    // Picking the third option stores "2" in both position children and that option's id beside
    // them. A negative index empties the id.
    const QString text = QString::number(index);
    writeValue(text);
    Xml::setChildText(data.node(), "selectedOptionIndex", text);
    if (index < 0)
        Xml::setChildText(data.node(), "selectedOptionID", QString());
    else if (index < m_optionCount)
        Xml::setChildText(data.node(), "selectedOptionID", ChoiceOptions::idAt(data.node(), index));
    validateAndUpdateLabel();
}

void DropdownField::update()
{
    if (picker) {
        const QString v = readValue();
        const int index = v.isEmpty() ? 0 : clamped(FieldValidator::toInt32(v));
        if (index != picker->selectedIndex())
            picker->setSelectedIndex(index);
    }
    validateAndUpdateLabel();
}

int DropdownField::contentHeight(int) const
{
    return picker ? picker->sizeHint().height() : 0;
}

void DropdownField::layoutContent(const QRect &area)
{
    if (picker)
        picker->setGeometry(area.x(), area.y(), area.width(), picker->sizeHint().height());
}
