/*
 * Opens a dialog that deletes itself when closed and reports through signals: the chosen path, or
 * a cancel when it finishes without one. A context destroyed by then gets no call.
 */
#include "platform/QtFilePicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <memory>

void QtFilePicker::open(const QString &title, QObject *context, Done done)
{
    auto *dialog = new QFileDialog(QApplication::activeWindow(), title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QPointer<QObject> ctx(context);
    // Shared by both handlers, so that finished adds no cancel to a chosen file.
    auto answered = std::make_shared<bool>(false);
    connect(dialog, &QFileDialog::fileSelected, dialog, [=](const QString &file) {
        *answered = true;
        if (ctx && done)
            done(MediaOutcome::chosen(file));
    });
    connect(dialog, &QFileDialog::finished, dialog, [=] {
        if (!*answered && ctx && done)
            done(MediaOutcome::cancelled());
        *answered = true;
    });
    dialog->open();
}
