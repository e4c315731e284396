/*
 * Feeds a text input with suggestions read from the field's options in the model's language. They
 * are collected once in initialize(), while update() only passes the input to refreshTextEditor(),
 * so options changed later don't reach the list.
 */
#include "components/fields/editor/AutoCompleteField.h"

#include "Model.h"
#include "Theme.h"
#include "components/fields/editor/FocusController.h"
#include "components/renderer/BottomBorderItemRenderer.h"
#include "kit/AutoComplete.h"
#include "kit/List.h"

AutoCompleteField::AutoCompleteField(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                                     FocusController *fc, QWidget *parent)
    : FormField(data, std::move(getValidatorByFieldID), parent), fc(fc)
{
}

void AutoCompleteField::initialize()
{
    FormField::initialize();
    // Every `lang` of the current language under `options`, at any depth, in document order.
    QStringList suggestions;
    // Converted once to UTF-8, so each attribute can be compared as it is stored, without making a
    // QString for entries in other languages.
    const std::string lang = Xml::u8(model->lang);
    for (pugi::xml_node l : Xml::descendants(data.node().child("options"), "lang")) {
        if (lang == l.attribute("lang").value())
            suggestions.append(Xml::qs(l.attribute("value").value()));
    }
    input = new AutoComplete(this);
    input->setSource(AutoComplete::localSource(suggestions));
    input->suggestionList()->setItemRendererFactory([] { return new BottomBorderItemRenderer(); });
    input->setSuggestionRendererStyleName(Theme::RENDERER_AUTO_COMPLETE);
    bindTextEditor(input, fc);
}

void AutoCompleteField::update()
{
    refreshTextEditor(input);
}

int AutoCompleteField::contentHeight(int) const
{
    // The input exists only after initialize(); until then the content counts as 0 high and
    // layoutContent() places nothing.
    return input ? input->sizeHint().height() : 0;
}

void AutoCompleteField::layoutContent(const QRect &area)
{
    // No width cap, unlike the plain text fields.
    if (input)
        input->setGeometry(area.x(), area.y(), area.width(), input->sizeHint().height());
}
