#pragma once

#include "components/fields/editor/FormField.h"

class FocusController;
class TextArea;

// "TextArea": a multi-line input whose text is the element's `value`, written on every change; its height is
// the element's `height` in design units (500 when absent or 0).
class TextAreaField : public FormField
{
    Q_OBJECT
public:
    static constexpr int MAX_INPUT_WIDTH = 2000;
    static constexpr double DEFAULT_HEIGHT = 500;

    TextAreaField(const XmlElement &data, ValidatorLookup getValidatorByFieldID, FocusController *fc,
                  QWidget *parent = nullptr);
    void update() override;
    int areaHeight() const { return m_areaHeight; }

    TextArea *area = nullptr;
    FocusController *fc = nullptr;

protected:
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;

private:
    int m_areaHeight = 0;
};
