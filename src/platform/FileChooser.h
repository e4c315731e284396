#pragma once

#include <QObject>
#include <QString>

// Lets the user choose one file to open. Asynchronous: the answer arrives as chosen() or canceled(). A seam
// so that tests can answer for the user.
class FileChooser : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the chooser with `title`; a chooser already open stays as it is.
    virtual void choose(const QString &title) = 0;

signals:
    void chosen(const QString &path);
    void canceled();
};
