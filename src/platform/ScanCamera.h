#pragma once

#include <QImage>
#include <QObject>

class QWidget;

// A camera that delivers a stream of still frames for code reading, with a live view. The scanner works
// through this seam so that tests can hand it frames of their own.
class ScanCamera : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the device has a camera to scan with.
    virtual bool isAvailable() const = 0;
    // The widget that shows the live picture (owned by the camera; null where there is none to show).
    virtual QWidget *view() = 0;
    // Starts the camera; frames follow until stop().
    virtual void start() = 0;
    virtual void stop() = 0;

signals:
    void frameArrived(const QImage &frame);
    void failed(const QString &message);
};
