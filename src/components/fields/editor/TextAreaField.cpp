/*
 * Shows a multi-line input of fixed height, bound to the element by the text editor helpers of
 * FormField. initialize() works out the height, and contentHeight() and layoutContent() both use
 * that stored number.
 */
#include "components/fields/editor/TextAreaField.h"

#include "Model.h"

#include "components/fields/editor/FocusController.h"
#include "kit/TextArea.h"
#include <cmath>

TextAreaField::TextAreaField(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                             FocusController *fc, QWidget *parent)
    : FormField(data, std::move(getValidatorByFieldID), parent), fc(fc)
{
}

void TextAreaField::initialize()
{
    // Decided once: a height that is no number counts as 0 and takes the default.
    const double h = Xml::childText(data.node(), "height").trimmed().toDouble();
    m_areaHeight = int((h != 0 && std::isfinite(h) ? h : DEFAULT_HEIGHT) * model->SCALE);
    FormField::initialize();
    area = new TextArea(this);
    bindTextEditor(area, fc);
}

void TextAreaField::update()
{
    refreshTextEditor(area);
}

int TextAreaField::contentHeight(int width) const
{
    Q_UNUSED(width);
    return m_areaHeight;
}

void TextAreaField::layoutContent(const QRect &r)
{
    if (area)
        area->setGeometry(r.x(), r.y(), qMin(r.width(), MAX_INPUT_WIDTH), m_areaHeight);
}
