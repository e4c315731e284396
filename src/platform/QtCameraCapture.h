#pragma once

#include "platform/CameraCapture.h"

// The camera through Qt Multimedia: a window with the live view and a shutter button; the photo is saved by
// the camera backend to a temporary file whose bytes are handed on as the picture's data.
class QtCameraCapture : public CameraCapture
{
    Q_OBJECT
public:
    using CameraCapture::CameraCapture;

    bool isAvailable() const override;
    void capture(QObject *context, Done done) override;
};
