/*
 * Hands out the replacement where one is set, and otherwise a real service made on the first
 * request and kept for later ones. A replacement that is destroyed without being unset reads as
 * null, so the real service takes over again.
 */
#include "platform/MediaServices.h"

#include "platform/PhotoLibrary.h"
#include "platform/QtCameraCapture.h"
#include "platform/QtFilePicker.h"

#include <QCoreApplication>

MediaServices &MediaServices::getInstance()
{
    static MediaServices instance;
    return instance;
}

// The real services live as long as the application object.
CameraCapture *MediaServices::camera()
{
    if (m_camera)
        return m_camera;
    // The pointer clears itself when the application object deletes this child, so no dangling
    // service is returned.
    if (!m_ownCamera)
        m_ownCamera = new QtCameraCapture(QCoreApplication::instance());
    return m_ownCamera;
}

PhotoLibrary *MediaServices::photoLibrary()
{
    if (m_library)
        return m_library;
    if (!m_ownLibrary)
        m_ownLibrary = new PhotoLibrary(QCoreApplication::instance());
    return m_ownLibrary;
}

FilePicker *MediaServices::filePicker()
{
    if (m_picker)
        return m_picker;
    if (!m_ownPicker)
        m_ownPicker = new QtFilePicker(QCoreApplication::instance());
    return m_ownPicker;
}
