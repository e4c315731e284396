#pragma once

#include "platform/CameraCapture.h"
#include "platform/FilePicker.h"
#include "platform/PhotoLibrary.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// Stand-ins for the camera, the photo library and the file dialog: each answers its next request with the
// outcome set beforehand, on a later turn of the event loop (as the real ones do), and counts requests.
class FakeCamera : public CameraCapture
{
public:
    using CameraCapture::CameraCapture;
    bool available = true;
    MediaOutcome next = MediaOutcome::cancelled();
    int requests = 0;

    bool isAvailable() const override { return available; }
    void capture(QObject *context, Done done) override;
};

class FakePhotoLibrary : public PhotoLibrary
{
public:
    using PhotoLibrary::PhotoLibrary;
    bool available = true;
    MediaOutcome next = MediaOutcome::cancelled();
    int requests = 0;

    bool isAvailable() const override { return available; }
    void browse(QObject *context, Done done) override;
};

class FakeFilePicker : public FilePicker
{
public:
    using FilePicker::FilePicker;
    MediaOutcome next = MediaOutcome::cancelled();
    QStringList titles;

    void open(const QString &title, QObject *context, Done done) override;
};
