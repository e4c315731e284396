#include "components/fields/editor/TextInputField.h"

#include "components/fields/editor/FocusController.h"
#include "kit/TextInput.h"

TextInputField::TextInputField(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                               FocusController *fc, QWidget *parent)
    : FormField(data, std::move(getValidatorByFieldID), parent), fc(fc)
{
}

void TextInputField::initialize()
{
    input = new TextInput(this);
    input->setText(readValue());
    input->setAutoCapitalize(TextInput::AutoCapitalize::Sentences);
    input->setReturnKeyLabel(TextInput::ReturnKeyLabel::Next);
    FormField::initialize();
    input->setAccessibleName(accessibleFieldName());
    connect(input, &TextInput::changed, this, [this] {
        writeValue(input->text());
        validateAndUpdateLabel();
    });
    connect(input, &TextInput::enter, this, [this] {
        if (this->fc)
            this->fc->next(input);
    });
    if (fc)
        fc->add(input);
}

void TextInputField::update()
{
    if (input)
        input->setText(readValue());
    validateAndUpdateLabel();
}

int TextInputField::contentHeight(int width) const
{
    Q_UNUSED(width);
    return input ? input->sizeHint().height() : 0;
}

void TextInputField::layoutContent(const QRect &area)
{
    if (input)
        input->setGeometry(area.x(), area.y(), qMin(area.width(), MAX_INPUT_WIDTH),
                           input->sizeHint().height());
}
