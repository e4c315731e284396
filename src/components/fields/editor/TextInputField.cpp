/*
 * Shows a single-line input bound to the element by the text editor helpers of FormField. Its
 * height comes from the input's own size hint, its width from the area up to the maximum.
 */
#include "components/fields/editor/TextInputField.h"

#include "kit/TextInput.h"

TextInputField::TextInputField(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                               FocusController *fc, QWidget *parent)
    : FormField(data, std::move(getValidatorByFieldID), parent), fc(fc)
{
}

void TextInputField::initialize()
{
    FormField::initialize();
    input = new TextInput(this);
    bindTextEditor(input, fc);
}

void TextInputField::update()
{
    refreshTextEditor(input);
}

int TextInputField::contentHeight(int width) const
{
    Q_UNUSED(width);
    // Before initialize() there is no input, and the field asks for no height.
    return input ? input->sizeHint().height() : 0;
}

void TextInputField::layoutContent(const QRect &area)
{
    if (input)
        input->setGeometry(area.x(), area.y(), qMin(area.width(), MAX_INPUT_WIDTH),
                           input->sizeHint().height());
}
