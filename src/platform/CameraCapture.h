#pragma once

#include "platform/MediaOutcome.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Takes one still photo. The result goes to the callback of that request only, on the event thread, and
// never once `context` is gone.
class CameraCapture : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const MediaOutcome &)>;
    using QObject::QObject;

    // Whether the device has a camera to take photos with.
    virtual bool isAvailable() const = 0;
    // Opens the camera for one photo; does nothing without a camera.
    virtual void capture(QObject *context, Done done) = 0;
};
