#pragma once

#include "components/fields/editor/FormField.h"

class FocusController;
class TextInput;

// "TextInput": a single-line input whose text is the element's `value`, written on every change.
class TextInputField : public FormField
{
    Q_OBJECT
public:
    // Inputs never grow wider than this many pixels, whatever the screen.
    static constexpr int MAX_INPUT_WIDTH = 2000;

    TextInputField(const XmlElement &data, ValidatorLookup getValidatorByFieldID, FocusController *fc,
                   QWidget *parent = nullptr);
    void update() override;

    TextInput *input = nullptr;
    FocusController *fc = nullptr;

protected:
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;
};
