#pragma once

#include "components/fields/editor/FormField.h"

#include <QList>
#include <QPointer>

#include <functional>

class Button;
class Callout;
class Image;
class ImageController;
class ImageLoader;

// What the photo and the business-card fields share: the caption, a preview area as wide as the field and
// three quarters as high with the thumbnail fitted into it, a frame around it, a row of action buttons
// below, and the ImageController that does the picture work on the field element.
class PictureField : public FormField
{
    Q_OBJECT
public:
    using UpdateActivePages = std::function<void()>;

    PictureField(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                 UpdateActivePages updateActivePages, QWidget *parent = nullptr);
    ~PictureField() override;

    ImageController *imageController() const { return m_imageController; }
    ImageLoader *preview() const { return thumbImageLoader; }
    const QList<Button *> &rowButtons() const { return m_row; }
    Callout *openCallout() const;

protected:
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;

    // Builds what lies beneath the preview (after the base's preview and frame exist).
    virtual void buildPreviewBase() {}
    // A button of the row, with its icon tinted in the field text colour.
    Button *addRowButton(const QString &text, const char *icon, const QString &action);
    // A button for a callout column.
    Button *calloutButton(const QString &text, const char *icon, const QString &style, quint32 tint,
                          const QString &action);
    // Shows `content` (a column of controls) in a modal callout pointing at `origin`.
    void showCallout(QWidget *content, QWidget *origin);
    void closeCallout();
    // "<caption>: <action>", or the action alone without a caption.
    QString accessibleAction(const QString &action) const;
    QRect previewArea() const { return m_previewArea; }

    UpdateActivePages updateActivePages;
    ImageLoader *thumbImageLoader = nullptr;
    Image *frame = nullptr;
    ImageController *m_imageController = nullptr;
    QList<Button *> m_row;
    QPointer<Callout> m_callout;

private:
    QRect m_previewArea;
};
