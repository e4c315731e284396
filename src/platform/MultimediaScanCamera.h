#pragma once

#include "platform/ScanCamera.h"

#include <QElapsedTimer>
#include <QPointer>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoWidget;

// The scan camera over Qt Multimedia: the default video input in a capture session whose output is a
// QVideoWidget; the frames that widget receives are handed on at most FRAMES_PER_SECOND times a second (code
// reading needs no more, and each frame is read on the event thread), scaled to at most MAX_SIDE pixels.
class MultimediaScanCamera : public ScanCamera
{
    Q_OBJECT
public:
    static constexpr int FRAMES_PER_SECOND = 6;
    static constexpr int MAX_SIDE = 1600;

    explicit MultimediaScanCamera(QObject *parent = nullptr);
    ~MultimediaScanCamera() override;

    // True when QMediaDevices lists a video input.
    bool isAvailable() const override;
    QWidget *view() override;
    void start() override;
    void stop() override;

private:
    void frameChanged(const QVideoFrame &frame);

    QPointer<QVideoWidget> m_view;
    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QElapsedTimer m_lastFrame;
};
