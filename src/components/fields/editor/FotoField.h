#pragma once

#include "components/fields/editor/PictureField.h"

// The photo field (type "foto"): a tap on the preview or on "capture" takes a photo, "browse" picks one, and
// "delet" opens a callout whose button deletes the photo, so that the camera icon shows again.
class FotoField : public PictureField
{
    Q_OBJECT
public:
    using PictureField::PictureField;

    QString styleLookupKey() const override { return QStringLiteral("FotoField"); }

    Button *cameraButton() const { return m_cameraButton; }
    // Opens the delete callout at the row's delete button (what a tap on it does).
    void openDeleteCallout();
    // The callout's delete button (what a tap on it does).
    void deleteImage();

protected:
    void initialize() override;
    void buildPreviewBase() override;
    void layoutContent(const QRect &area) override;

private:
    Button *m_cameraButton = nullptr;
    Button *m_deleteButton = nullptr;
};
