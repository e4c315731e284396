#pragma once

#include "platform/FileChooser.h"

#include <QPointer>

class QFileDialog;

// The file chooser as the desktop's file-open dialog, window-modal over the active window, without a filter
// on file types. It is opened without a nested event loop; the answer comes when the user closes it.
class DialogFileChooser : public FileChooser
{
    Q_OBJECT
public:
    explicit DialogFileChooser(QObject *parent = nullptr);
    ~DialogFileChooser() override;

    void choose(const QString &title) override;

private:
    QPointer<QFileDialog> m_dialog;
};
