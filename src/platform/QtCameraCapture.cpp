/*
 * Builds a camera dialog for each request and returns without waiting; a photo, an error or a
 * cancel arrives later through signals. The shutter has the capture saved into a temporary
 * directory, imageSaved reads that file back, and the outcomes all pass through the `answer`
 * lambda, which hands on the first one and closes the dialog.
 */
#include "platform/QtCameraCapture.h"

#include <QApplication>
#include <QCamera>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <memory>

bool QtCameraCapture::isAvailable() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}

void QtCameraCapture::capture(QObject *context, Done done)
{
    if (!isAvailable())
        return;
    // Top-level, deleted when closed; everything below is its child.
    auto *dialog = new QDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Camera"));
    auto *view = new QVideoWidget(dialog);
    view->setAccessibleName(tr("Camera view"));
    auto *shutter = new QPushButton(tr("Take photo"), dialog);
    auto *cancel = new QPushButton(tr("Cancel"), dialog);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addWidget(shutter);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);

    auto *camera = new QCamera(QMediaDevices::defaultVideoInput(), dialog);
    auto *session = new QMediaCaptureSession(dialog);
    auto *still = new QImageCapture(dialog);
    session->setCamera(camera);
    session->setImageCapture(still);
    session->setVideoOutput(view);
    // Shared with the shutter's handler, so the directory lasts as long as that connection and is
    // removed with it.
    auto temp = std::make_shared<QTemporaryDir>();

    // Exactly one answer per request.
    auto answered = std::make_shared<bool>(false);
    QPointer<QObject> ctx(context);
    auto answer = [=](const MediaOutcome &outcome) {
        // The flag is set before `done` runs and before close(), whose finished signal leads back
        // here and would otherwise report a cancel after the photo.
        if (*answered)
            return;
        *answered = true;
        if (ctx && done)
            done(outcome);
        dialog->close();
    };
    connect(shutter, &QPushButton::clicked, dialog, [=] {
        // Stays disabled: one photo per dialog, and a second capture would go to the same file
        // name.
        shutter->setEnabled(false);
        still->captureToFile(temp->filePath(QStringLiteral("capture.jpg")));
    });
    connect(still, &QImageCapture::imageSaved, dialog, [=](int, const QString &fileName) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            answer(MediaOutcome::failed(file.errorString()));
            return;
        }
        answer(MediaOutcome::taken(file.readAll()));
    });
    connect(still, &QImageCapture::errorOccurred, dialog,
            [=](int, QImageCapture::Error, const QString &text) { answer(MediaOutcome::failed(text)); });
    connect(camera, &QCamera::errorOccurred, dialog,
            [=](QCamera::Error, const QString &text) { answer(MediaOutcome::failed(text)); });
    connect(cancel, &QPushButton::clicked, dialog, [=] { answer(MediaOutcome::cancelled()); });
    // Covers closing by the window's own button or Escape, which do not click Cancel.
    connect(dialog, &QDialog::finished, dialog, [=] { answer(MediaOutcome::cancelled()); });
    // Started after the handlers are connected, so that an error on starting is heard.
    camera->start();
    dialog->resize(800, 600);
    dialog->open();
}
