#pragma once

#include "components/fields/editor/PictureField.h"

class OCRServiceController;
class PickerListTitle;
class VariantListCollection;

// The business-card field (type "card"): the preview shows a sample card until a picture is stored;
// "capture" takes a photo, "ocr" (with `ocr_check` "true") sends the card for text recognition, whose reply
// fills the lead's contact fields, and "options" opens a callout with "browse", the OCR language picker,
// "delete contact data" (the fields tied to the card by `bc_order_id`) and "delete image".
class CardField : public PictureField
{
    Q_OBJECT
public:
    using PictureField::PictureField;

    QString styleLookupKey() const override { return QStringLiteral("CardField"); }

    bool ocrEnabled() const { return m_ocr; }
    OCRServiceController *ocrService() const { return m_ocrService; }
    // What the buttons do (the callout ones close the callout first).
    void openOptionsCallout();
    void requestOcr();
    void browse();
    void deleteImage();
    void deleteContactData();
    // The OCR language picker while the options callout is open.
    PickerListTitle *ocrPicker() const { return m_picker; }

    // The labels the OCR language picker offers in `lang`, one per language of `languages` (the
    // `ocr_languages` element): the display name in `lang`, the code where it has none.
    static QStringList ocrLanguageLabels(pugi::xml_node languages, const QString &lang);

protected:
    void initialize() override;

private:
    void showSampleCard();
    void setupOcr();
    void writeOcrChoice(int index);
    QString ocrButtonLabel(int index) const;

    bool m_ocr = false;
    OCRServiceController *m_ocrService = nullptr;
    Button *m_optionsButton = nullptr;
    PickerListTitle *m_picker = nullptr;
    VariantListCollection *m_languages = nullptr;
};
