/*
 * start() builds a camera and a session around the view, whose sink then feeds frameChanged();
 * stop() takes both down but keeps the view for the next start. A non-null m_camera marks the
 * running state, so a repeated start() or stop() does nothing.
 */
#include "platform/MultimediaScanCamera.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

MultimediaScanCamera::MultimediaScanCamera(QObject *parent) : ScanCamera(parent) {}

MultimediaScanCamera::~MultimediaScanCamera()
{
    stop();
    // The view may sit in a widget tree of someone else's by now; it goes with the camera.
    delete m_view.data();
}

bool MultimediaScanCamera::isAvailable() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}

QWidget *MultimediaScanCamera::view()
{
    if (!isAvailable())
        return nullptr;
    if (!m_view)
        m_view = new QVideoWidget();
    return m_view;
}

void MultimediaScanCamera::start()
{
    if (m_camera || !isAvailable())
        return;
    // Called for its side effect: the session and the sink connection below need m_view to exist.
    view();
    m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
    m_session = new QMediaCaptureSession(this);
    m_session->setCamera(m_camera);
    m_session->setVideoOutput(m_view.data());
    connect(m_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString &text) { emit failed(text); });
    connect(m_view->videoSink(), &QVideoSink::videoFrameChanged, this, &MultimediaScanCamera::frameChanged);
    // An invalid timer lets the first frame after a start through at once.
    m_lastFrame.invalidate();
    m_camera->start();
}

void MultimediaScanCamera::stop()
{
    if (!m_camera)
        return;
    if (m_view)
        disconnect(m_view->videoSink(), nullptr, this, nullptr);
    m_camera->stop();
    delete m_session;
    m_session = nullptr;
    delete m_camera;
    m_camera = nullptr;
}

void MultimediaScanCamera::frameChanged(const QVideoFrame &frame)
{
    // Integer division gives 1000 / 6 = 166 ms: a frame 100 ms after the last accepted one is
    // dropped before the costly conversion.
    if (m_lastFrame.isValid() && m_lastFrame.elapsed() < 1000 / FRAMES_PER_SECOND)
        return;
    m_lastFrame.start();
    QImage image = frame.toImage();
    if (image.isNull())
        return;
    // A 3200 x 1800 frame becomes 1600 x 900; smaller ones keep their size.
    if (qMax(image.width(), image.height()) > MAX_SIDE)
        image = image.scaled(MAX_SIDE, MAX_SIDE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    emit frameArrived(image);
}
