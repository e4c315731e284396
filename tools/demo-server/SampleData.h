#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class ContentStore;
class SampleDatabase;

// The sample customer folder: `server.conf` (bootstrap lookup password, customer accounts, login users),
// the configuration parts (`config/config.xml`, `config/localization.xml`, `sheets/*.xml`) and
// `services.xml` (OCR reply, scan-data mapping). Everything but server.conf is read anew for each request,
// so a test may edit a copy of the folder while the server runs.
class SampleData
{
public:
    explicit SampleData(const QString &dataDir);

    bool load(QString *error);
    QString dataDir() const { return m_dir; }

    QString lookupPassword() const { return m_lookupPassword; }
    bool knowsCustomer(const QString &customer) const { return m_customers.contains(customer); }
    // The base URL configured for the customer, "" for "this server".
    QString customerServerUrl(const QString &customer) const { return m_customers.value(customer); }
    // True when `user` exists and `pwDigest` is the lower-case SHA-256 hex of its password.
    bool checkUser(const QString &user, const QString &pwDigest) const;

    // The configuration reply (sheets + config), placeholders resolved for `base`; "" and `error` on failure.
    QByteArray configReply(const QString &base, ContentStore &content, QString *error) const;
    // The field fill reply of an OCR upload.
    QByteArray ocrReply(QString *error) const;
    // The field fill reply of a scan-data request for the (unescaped) code.
    QByteArray scanReply(const QString &code, const SampleDatabase &db, QString *error) const;

private:
    QString m_dir;
    QString m_lookupPassword;
    QHash<QString, QString> m_customers;
    QHash<QString, QString> m_userDigests;
};
