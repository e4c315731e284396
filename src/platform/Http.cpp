/*
 * Supplies the network manager for requests, encodes their variables, and strips queries from
 * addresses and error texts meant for logs. An injected manager takes precedence over the
 * application's own, which is created only when first needed. A Linux-only routine adjusts the
 * sockets the manager has opened, by going through the open descriptors of the process.
 */
#include "platform/Http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

Http &Http::getInstance()
{
    static Http instance;
    return instance;
}

QNetworkAccessManager *Http::manager()
{
    // The QPointer turns null when the injected manager is destroyed, so requests then go back to
    // the application's own.
    if (m_injected)
        return m_injected;
    if (!m_own)
        m_own = new QNetworkAccessManager(this);
    return m_own;
}

void Http::setManager(QNetworkAccessManager *manager)
{
    m_injected = manager;
}

// The pair ("a b", "1+1") becomes "a%20b=1%2B1". An empty list gives an empty result.
QByteArray Http::formEncode(const HttpParams &pairs)
{
    QByteArray out;
    for (const auto &p : pairs) {
        if (!out.isEmpty())
            out.append('&');
        out.append(QUrl::toPercentEncoding(p.first));
        out.append('=');
        out.append(QUrl::toPercentEncoding(p.second));
    }
    return out;
}

QUrl Http::urlWithQuery(const QString &base, const HttpParams &pairs)
{
    QByteArray encoded = QUrl(base).toEncoded();
    if (!pairs.isEmpty()) {
        encoded.append(encoded.contains('?') ? '&' : '?');
        encoded.append(formEncode(pairs));
    }
    // StrictMode keeps every %XX exactly as encoded.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString Http::loggableUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

QString Http::stripUrlQueries(const QString &text)
{
    // The group keeps everything before the first "?" or "#"; the rest is dropped up to the next
    // white space, including a quote or bracket attached to it.
    static const QRegularExpression withQuery(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.-]*://[^\s?#]*)[?#]\S*)"));
    QString out = text;
    out.replace(withQuery, QStringLiteral("\\1"));
    return out;
}

QString Http::describeError(QNetworkReply *reply)
{
    if (!reply)
        return QStringLiteral("no reply");
    QString text = reply->errorString();
    const QUrl url = reply->url();
    const QString clean = loggableUrl(url);
    // The known forms of the URL are replaced first, because a decoded one can hold a space in its
    // query, where the pattern in stripUrlQueries() would stop and leave the remainder in the
    // text.
    for (const QString &form : {url.toString(), QString::fromUtf8(url.toEncoded()), url.toDisplayString()})
        if (!form.isEmpty())
            text.replace(form, clean);
    return stripUrlQueries(text);
}

int Http::setLowDelayOnTcpSockets()
{
    int changed = 0;
#ifdef Q_OS_LINUX
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return 0;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        bool ok = false;
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        // Skips "." and "..", which are no numbers, and the descriptor that this directory listing
        // itself uses.
        if (!ok || fd == own)
            continue;
        int value = 0;
        socklen_t length = sizeof value;
        // Anything that is not a TCP socket (files, pipes, local sockets) fails or differs here.
        if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &value, &length) != 0 ||
            (value != AF_INET && value != AF_INET6))
            continue;
        // getsockopt() writes the size back into length, so it is set again before each call.
        length = sizeof value;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &value, &length) != 0 || value != SOCK_STREAM)
            continue;
        length = sizeof value;
        // Sockets that already have the option on are passed over, so a repeated call counts only
        // the ones it changes.
        if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) != 0 || value != 0)
            continue;
        const int on = 1;
        if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0)
            ++changed;
    }
    ::closedir(dir);
#endif
    return changed;
}
