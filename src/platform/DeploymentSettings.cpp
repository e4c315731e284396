/*
 * Loads the installation's settings from an INI file into one shared object and checks typed
 * values against them. The first getInstance() call does the loading; a later load() replaces all
 * the values in place, so callers holding the reference see the new ones.
 */
#include "platform/DeploymentSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

DeploymentSettings &DeploymentSettings::getInstance()
{
    // Read on first use, so the settings are there whoever asks first.
    static DeploymentSettings instance = [] {
        DeploymentSettings d;
        d.load();
        return d;
    }();
    return instance;
}

QString DeploymentSettings::defaultPath()
{
    const QString env = qEnvironmentVariable("BOOTHWISE_CONF");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("boothwise.conf"));
}

bool DeploymentSettings::load(const QString &path)
{
    // Cleared before anything can fail, so a failed reload leaves no values from the file read
    // earlier.
    for (QString *v : {&m_bootstrapServer, &m_serverLookupPassword, &m_masterDeletePassword,
                       &m_supportBackupCode, &m_diagnosticsAccount, &m_supportEmail, &m_supportTelephone})
        v->clear();
    // Set even when reading fails, so loadedPath() names the file that was tried.
    m_path = path.isEmpty() ? defaultPath() : path;
    if (!QFileInfo(m_path).isReadable())
        return false;
    QSettings ini(m_path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
    // An unquoted value with a comma comes back from QSettings as a list; join it again so no password is lost.
    auto text = [&ini](const char *key) {
        const QVariant v = ini.value(QLatin1String(key));
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    };
    // Outer blanks and trailing slashes are dropped: " host// " becomes "host".
    m_bootstrapServer = text("bootstrap/address").trimmed();
    // Paths are appended with their own "/".
    while (m_bootstrapServer.endsWith(QLatin1Char('/')))
        m_bootstrapServer.chop(1);
    // Not trimmed, unlike the address: blanks that QSettings delivers are part of the value.
    m_serverLookupPassword = text("bootstrap/lookupPassword");
    m_masterDeletePassword = text("security/masterDeletePassword");
    m_supportBackupCode = text("support/backupCode");
    m_diagnosticsAccount = text("support/diagnosticsAccount");
    m_supportEmail = text("support/email");
    m_supportTelephone = text("support/telephone");
    return true;
}

bool DeploymentSettings::acceptsMasterDeletePassword(const QString &typed) const
{
    // The emptiness test matters: without it, an empty input would equal a password that was never
    // configured. The two checks below follow the same rule.
    return !m_masterDeletePassword.isEmpty() && typed == m_masterDeletePassword;
}

bool DeploymentSettings::acceptsBackupCode(const QString &typed) const
{
    return !m_supportBackupCode.isEmpty() && typed == m_supportBackupCode;
}

bool DeploymentSettings::isDiagnosticsAccount(const QString &customer) const
{
    return !m_diagnosticsAccount.isEmpty() && customer == m_diagnosticsAccount;
}
