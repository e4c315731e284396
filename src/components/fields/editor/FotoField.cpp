/*
 * Adds taking, choosing and deleting a photo to the picture field. The camera button fills the
 * preview area and sits beneath its sibling widgets, so it serves as the empty state. Capture and
 * browse go straight to the image controller, whereas delete first opens a callout and acts only
 * when its button is tapped.
 */
#include "components/fields/editor/FotoField.h"

#include "Model.h"
#include "Theme.h"
#include "controller/ImageController.h"
#include "kit/Button.h"
#include "kit/ImageLoader.h"
#include "kit/TextureAtlas.h"

#include <QVBoxLayout>

void FotoField::buildPreviewBase()
{
    m_cameraButton = new Button(QString(), this);
    m_cameraButton->setStyleName(Theme::BUTTON_SKETCH);
    const quint32 tint = model->theme ? model->theme->COLOR_EDITOR_ICON : 0x003A6C;
    // Without an atlas the button has no icon but is still created, since initialize() connects
    // it.
    if (model->atlas)
        m_cameraButton->setIcon(model->atlas->getTexture(QStringLiteral("icon_cam_128")), tint);
    m_cameraButton->setIconSize(QSizeF(128 * model->SCALE, 128 * model->SCALE));
    m_cameraButton->setAccessibleName(accessibleAction(QStringLiteral("Take photo")));
}

void FotoField::initialize()
{
    // The base goes first: the connections below need the image controller and the camera button,
    // which is created in buildPreviewBase().
    PictureField::initialize();
    connect(m_cameraButton, &Button::triggered, m_imageController, &ImageController::captureImage);
    Button *capture =
        addRowButton(model->text(QStringLiteral("capture")), "icon_cam_64", QStringLiteral("Take photo"));
    connect(capture, &Button::triggered, m_imageController, &ImageController::captureImage);
    Button *browse = addRowButton(model->text(QStringLiteral("browse")), "icon_folder_64",
                                  QStringLiteral("Choose picture"));
    connect(browse, &Button::triggered, m_imageController, &ImageController::browseImage);
    m_deleteButton =
        addRowButton(model->text(QStringLiteral("delet")), "icon_delete_64", QStringLiteral("Delete image"));
    connect(m_deleteButton, &Button::triggered, this, &FotoField::openDeleteCallout);
}

void FotoField::layoutContent(const QRect &area)
{
    PictureField::layoutContent(area);
    if (m_cameraButton) {
        m_cameraButton->setGeometry(previewArea());
        // Lowered again at each layout, so that a picture over the same area covers the icon.
        m_cameraButton->lower();
    }
}

void FotoField::openDeleteCallout()
{
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    const quint32 tint = model->theme ? model->theme->COLOR_BUTTON_CONTENT_DELETE_TEXT : 0xFFFFFF;
    Button *confirm = calloutButton(model->text(QStringLiteral("delet")), "icon_delete_64",
                                    Theme::BUTTON_DELETE, tint, QStringLiteral("Delete image"));
    // The content widget becomes the parent of the button, so the button is deleted together with
    // it.
    confirm->setParent(content);
    column->addWidget(confirm);
    connect(confirm, &Button::triggered, this, &FotoField::deleteImage);
    showCallout(content, m_deleteButton);
}

void FotoField::deleteImage()
{
    // The callout closes first, then the image files are deleted, and last the thumbnail loses its
    // source, which uncovers the camera button.
    closeCallout();
    m_imageController->deleteExistingImages();
    thumbImageLoader->clearSource();
}
