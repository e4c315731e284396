#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>

// The sample customer's content files (folder `content/` of the data folder) and the catalogue template
// `contents.xml`, whose `file` elements name a file of that folder by their text. The catalogue is composed
// at request time: every `file` gets the absolute URL on the server the request came in on, its `md5hash`
// and `filesize`. Tests can change, remove and add files at run time; those changes live in memory only, so
// the data folder (often the shared one in the build tree) is never written.
class ContentStore
{
public:
    static constexpr const char *CONTENT_PATH = "/manager/dorvella/content/";

    explicit ContentStore(const QString &dataDir);

    // The bytes of a content file as served now; false when there is no such file.
    bool bytes(const QString &name, QByteArray *out);
    // MD5 (lower-case hex) of a content file as served now; "" when there is none.
    QString md5(const QString &name);
    QString url(const QString &base, const QString &name) const;
    // The catalogue reply for a server reached as `base` ("http://127.0.0.1:PORT").
    QByteArray catalogue(const QString &base, QString *error);
    // Replaces "{{md5:NAME}}" by the digest of content file NAME and "{{base}}" by `base`.
    QString substitute(const QString &text, const QString &base);

    // Run-time changes: "change" (new bytes, so a new digest), "remove" (drop from the catalogue),
    // "add" (a new document item; `source` names a file whose bytes it gets, else a small text file),
    // "corrupt" (the catalogue announces a digest that is not the file's), "add_url" (a new document item
    // whose `file` text is `source` as given, "{{base}}" replaced, with a made-up digest; for addresses the
    // app must refuse), "restore" (undo the changes of one file or item). Returns an error text, "" on
    // success.
    QString control(const QString &action, const QString &name, const QString &source);
    void reset();

    static bool isSafeName(const QString &name);

private:
    bool bytesLocked(const QString &name, QByteArray *out);
    QString md5Locked(const QString &name);

    QString m_dataDir;
    QString m_dir;
    std::mutex m_mutex;
    QHash<QString, QByteArray> m_override;
    QHash<QString, int> m_revision;
    QSet<QString> m_removed;
    QStringList m_added;
    QSet<QString> m_corrupt;
    // Items added by "add_url": name -> file text.
    QList<QPair<QString, QString>> m_rawItems;
    struct CachedDigest
    {
        qint64 size = -1;
        qint64 mtime = 0;
        QString md5;
    };
    QHash<QString, CachedDigest> m_digests;
};
