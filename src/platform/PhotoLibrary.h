#pragma once

#include "platform/MediaOutcome.h"

#include <QObject>

#include <functional>

// The device's photo library picker. Desktops have none: this base is that (never available, picks
// nothing); a platform with a library overrides it.
class PhotoLibrary : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const MediaOutcome &)>;
    using QObject::QObject;

    virtual bool isAvailable() const { return false; }
    // Opens the picker; the picked picture's bytes go to `done`.
    virtual void browse(QObject *context, Done done)
    {
        Q_UNUSED(context);
        Q_UNUSED(done);
    }
};
