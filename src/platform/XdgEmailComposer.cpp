/*
 * Turns a mail message into an xdg-email argument list and starts the program detached. compose()
 * looks the program up, lets arguments() filter and order the message's parts, and reports whether
 * the start succeeded.
 */
#include "platform/XdgEmailComposer.h"

#include "utils/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
void addPair(QStringList &args, const QString &option, const QString &value)
{
    // Option and value are added together or not at all, so no option is left without its value.
    if (value.isEmpty())
        return;
    args << option << value;
}

void addAddresses(QStringList &args, const QString &option, const QStringList &addresses)
{
    for (const QString &a : addresses) {
        const QString address = a.trimmed();
        // Checked after trimming, so " -x" is dropped as well. A blank address is skipped silently
        // by addPair().
        if (address.startsWith(u'-')) {
            Logger::getInstance().log(QStringLiteral("MailComposer: address dropped: ") + address);
            continue;
        }
        addPair(args, option, address);
    }
}
} // namespace

bool XdgEmailComposer::canSendMail() const
{
    return !QStandardPaths::findExecutable(PROGRAM).isEmpty();
}

QStringList XdgEmailComposer::arguments(const Message &message)
{
    QStringList args{QStringLiteral("--utf8")};
    addAddresses(args, QStringLiteral("--cc"), message.cc);
    addAddresses(args, QStringLiteral("--bcc"), message.bcc);
    addPair(args, QStringLiteral("--subject"), message.subject);
    addPair(args, QStringLiteral("--body"), message.body);
    for (const QString &path : message.attachments) {
        const QFileInfo info(path);
        // isFile() follows symbolic links and is false for folders, so neither a folder nor a
        // dangling link is attached.
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || !info.isFile()) {
            Logger::getInstance().log(QStringLiteral("MailComposer: attachment dropped: ") + path);
            continue;
        }
        args << QStringLiteral("--attach") << QDir::toNativeSeparators(info.absoluteFilePath());
    }
    addAddresses(args, QStringLiteral("--to"), message.to);
    return args;
}

bool XdgEmailComposer::compose(const Message &message)
{
    const QString program = QStandardPaths::findExecutable(PROGRAM);
    if (program.isEmpty()) {
        Logger::getInstance().log(QStringLiteral("MailComposer: no composer"));
        return false;
    }
    // True means that the process was started; whether the user sends the mail is not known here.
    if (!QProcess::startDetached(program, arguments(message))) {
        Logger::getInstance().log(QStringLiteral("MailComposer: could not start ") + program);
        return false;
    }
    return true;
}
