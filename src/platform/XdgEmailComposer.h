#pragma once

#include "platform/MailComposer.h"

// The desktop's composer through xdg-email (xdg-utils), started as a detached process with an argument list
// (never through a shell). Only absolute paths of existing files are attached; anything else is dropped
// with a log line, so a relative or empty path never reaches the command line.
class XdgEmailComposer : public MailComposer
{
public:
    static inline const QString PROGRAM = QStringLiteral("xdg-email");

    bool canSendMail() const override;
    bool compose(const Message &message) override;

    // The arguments for `message`: "--utf8", then "--cc", "--bcc", "--subject", "--body" and "--attach"
    // pairs, then a "--to" pair for each recipient. Empty fields are left out (xdg-email refuses an empty
    // option value), and so are addresses that would read as an option.
    static QStringList arguments(const Message &message);
};
