#pragma once

#include "platform/MediaOutcome.h"

#include <QObject>

#include <functional>

// A file-open dialog for one file, with no filter on file types. The chosen path goes to the callback of
// that request only, never once `context` is gone.
class FilePicker : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const MediaOutcome &)>;
    using QObject::QObject;

    virtual void open(const QString &title, QObject *context, Done done) = 0;
};
