#pragma once

#include "components/fields/editor/FormField.h"

class AutoComplete;
class FocusController;

// "AutoFulfill": free text with the option texts of the current language as suggestions; every change, typed
// or picked, is written as `value`.
class AutoCompleteField : public FormField
{
    Q_OBJECT
public:
    AutoCompleteField(const XmlElement &data, ValidatorLookup getValidatorByFieldID, FocusController *fc,
                      QWidget *parent = nullptr);
    void update() override;

    AutoComplete *input = nullptr;
    FocusController *fc = nullptr;

protected:
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;
};
