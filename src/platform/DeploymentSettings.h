#pragma once

#include <QString>

// Settings of one installation, read at start from "boothwise.conf" (QSettings INI) beside the executable,
// or from the file named by the environment variable BOOTHWISE_CONF. Nothing of this is compiled in; every
// value is empty until configured (see boothwise.conf.example). Keys:
//   [bootstrap] address, lookupPassword
//   [security]  masterDeletePassword
//   [support]   backupCode, diagnosticsAccount, email, telephone
// Empty values accept nothing: an empty master password or backup code matches no input, an empty
// diagnostics account matches no customer.
class DeploymentSettings
{
public:
    // The settings of this installation, read from defaultPath() on first use.
    static DeploymentSettings &getInstance();

    // The file load() reads when given no path: $BOOTHWISE_CONF, else boothwise.conf beside the executable.
    static QString defaultPath();
    // Reads `path` (defaultPath() when empty). Returns false when the file is missing or unreadable; all
    // values are then empty.
    bool load(const QString &path = QString());
    QString loadedPath() const { return m_path; }

    // Scheme and host of the maker's server (server lookup, log and backup upload), e.g. "https://host".
    QString bootstrapServer() const { return m_bootstrapServer; }
    // Sent with every server lookup.
    QString serverLookupPassword() const { return m_serverLookupPassword; }
    // Accepted by the delete-all lock besides the configured delete password.
    QString masterDeletePassword() const { return m_masterDeletePassword; }
    QString supportBackupCode() const { return m_supportBackupCode; }
    QString diagnosticsAccount() const { return m_diagnosticsAccount; }
    QString supportEmail() const { return m_supportEmail; }
    QString supportTelephone() const { return m_supportTelephone; }

    // The rules for the values that unlock something.
    bool acceptsMasterDeletePassword(const QString &typed) const;
    bool acceptsBackupCode(const QString &typed) const;
    bool isDiagnosticsAccount(const QString &customer) const;

    // For tests and tools.
    void setBootstrapServer(const QString &v) { m_bootstrapServer = v; }
    void setServerLookupPassword(const QString &v) { m_serverLookupPassword = v; }
    void setMasterDeletePassword(const QString &v) { m_masterDeletePassword = v; }
    void setSupportBackupCode(const QString &v) { m_supportBackupCode = v; }
    void setDiagnosticsAccount(const QString &v) { m_diagnosticsAccount = v; }
    void setSupportEmail(const QString &v) { m_supportEmail = v; }
    void setSupportTelephone(const QString &v) { m_supportTelephone = v; }

private:
    DeploymentSettings() = default;
    QString m_path;
    QString m_bootstrapServer;
    QString m_serverLookupPassword;
    QString m_masterDeletePassword;
    QString m_supportBackupCode;
    QString m_diagnosticsAccount;
    QString m_supportEmail;
    QString m_supportTelephone;
};
