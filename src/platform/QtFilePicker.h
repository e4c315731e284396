#pragma once

#include "platform/FilePicker.h"

// The file-open dialog of Qt (QFileDialog), opened without a local event loop.
class QtFilePicker : public FilePicker
{
    Q_OBJECT
public:
    using FilePicker::FilePicker;

    void open(const QString &title, QObject *context, Done done) override;
};
