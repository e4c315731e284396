#pragma once

#include <QString>
#include <QStringList>

// The device's mail composer: opens a new mail, pre-filled, for the user to finish and send. The app reaches
// it through instance(); tests put a fake in its place with setInstance().
class MailComposer
{
public:
    struct Message
    {
        QString subject;
        QString body;
        QStringList to;
        QStringList cc;
        QStringList bcc;
        // Native paths of the files to attach, in order.
        QStringList attachments;
    };

    virtual ~MailComposer();

    // Whether this device has a composer at all.
    virtual bool canSendMail() const = 0;
    // Hands the message to the composer; false when it could not be started. The composer's own later
    // reports (an attachment it could not read, the end of composing) are not passed on.
    virtual bool compose(const Message &message) = 0;

    // The composer in use: the one set with setInstance(), else the desktop's.
    static MailComposer &instance();
    // Replaces the composer in use (null: back to the desktop's). The caller keeps ownership.
    static void setInstance(MailComposer *composer);
};
