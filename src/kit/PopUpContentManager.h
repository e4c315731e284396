#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// How a picker shows its pop-up content (a list): in a callout anchored at the picker, a bottom drawer or a
// centred panel. The picker owns its manager; the manager never owns the content.
class PopUpContentManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Shows `content` for `source` (the picker). `title` heads drawers and panels.
    virtual void open(QWidget *content, QWidget *source) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }

signals:
    void opened();
    // Emitted once the content is off the pop-up layer again (by close(), a done button or the user).
    void closed();

protected:
    QString m_title;
};
