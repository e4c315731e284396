/*
 * Shows one file dialog at a time and forwards its outcome as the chooser's own signals.
 */
#include "platform/DialogFileChooser.h"

#include <QApplication>
#include <QFileDialog>

DialogFileChooser::DialogFileChooser(QObject *parent) : FileChooser(parent) {}

DialogFileChooser::~DialogFileChooser()
{
    // The dialog's parent is the active window, not this object. The pointer is already null if
    // the dialog has deleted itself.
    delete m_dialog.data();
}

void DialogFileChooser::choose(const QString &title)
{
    if (m_dialog)
        return;
    m_dialog = new QFileDialog(QApplication::activeWindow(), title);
    m_dialog->setFileMode(QFileDialog::ExistingFile);
    m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QFileDialog::fileSelected, this, &FileChooser::chosen);
    connect(m_dialog, &QFileDialog::rejected, this, &FileChooser::canceled);
    m_dialog->open();
}
