#pragma once

#include <QPointer>

class CameraCapture;
class FilePicker;
class PhotoLibrary;

// The camera, the photo library and the file dialog the picture fields use. The real ones are made on first
// use; tests put fakes in their place (not owned; nullptr goes back to the real one).
class MediaServices
{
public:
    static MediaServices &getInstance();

    CameraCapture *camera();
    PhotoLibrary *photoLibrary();
    FilePicker *filePicker();

    void setCamera(CameraCapture *camera) { m_camera = camera; }
    void setPhotoLibrary(PhotoLibrary *library) { m_library = library; }
    void setFilePicker(FilePicker *picker) { m_picker = picker; }

private:
    MediaServices() = default;
    QPointer<CameraCapture> m_camera;
    QPointer<PhotoLibrary> m_library;
    QPointer<FilePicker> m_picker;
    QPointer<CameraCapture> m_ownCamera;
    QPointer<PhotoLibrary> m_ownLibrary;
    QPointer<FilePicker> m_ownPicker;
};
