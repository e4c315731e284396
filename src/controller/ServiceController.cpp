/*
 * Fetches the configuration in two steps: getServer() asks the bootstrap server for the customer's
 * server address, getServerResult() stores it in Model, and getConfig() sends the user's login
 * there. Each request is created only after mayCarryCredentials() has accepted its address. A
 * failure in either step is logged, shown in the shared popup and ends the chain.
 */
#include "controller/ServiceController.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/StorageController.h"
#include "platform/DeploymentSettings.h"
#include "platform/HttpRequest.h"
#include "utils/Digest.h"
#include "utils/EscapeUtil.h"
#include "utils/Logger.h"

#include <QHostAddress>

namespace {
void log(const QString &msg)
{
    Logger::getInstance().log(msg);
}
QString tr_(const char *key)
{
    return Model::getInstance().text(QLatin1String(key));
}
// Addresses in log lines lose user info and query.
QString loggable(const QString &address)
{
    // Text that is no absolute URL is returned unchanged, for example a bare path when no server
    // is configured.
    const QUrl url(address);
    return url.isValid() && !url.isRelative() ? Http::loggableUrl(url) : address;
}
} // namespace

ServiceController &ServiceController::getInstance()
{
    // Built on the first call, which also creates the popup widget, so the application object must
    // exist by then.
    static ServiceController instance;
    return instance;
}

// The popup is left to the end of the process: widgets must not be deleted after the application.
ServiceController::ServiceController() : m_popup(new ServicePopup()) {}

void ServiceController::reportStorageFailures()
{
    // UniqueConnection keeps repeated calls from showing one failure several times. It works only
    // with a member function as the slot; a lambda could not be recognised as a duplicate.
    connect(&StorageController::getInstance(), &StorageController::saveFailed, this,
            &ServiceController::showError, Qt::UniqueConnection);
}

ServicePopup *ServiceController::popup() const
{
    return m_popup.data();
}

void ServiceController::resetPopup()
{
    // deleteLater() waits for the event loop, so the old popup survives any handler of its own
    // that is still running. Pointers obtained from popup() earlier must be fetched again.
    if (m_popup) {
        m_popup->remove();
        m_popup->deleteLater();
    }
    m_popup = new ServicePopup();
}

void ServiceController::showError(const QString &text)
{
    if (m_popup)
        m_popup->showError(tr_("error"), text);
}

QString ServiceController::digestOf(const XmlElement &element)
{
    return Digest::md5Hex(element.toUtf8());
}

QString ServiceController::digestOf(const QList<XmlElement> &elements)
{
    // The newline stands only between elements, so a list of one has the same digest as the
    // element alone. An empty list gives the digest of no bytes. Another separator would change
    // the digest of every longer list.
    QByteArray joined;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += elements.at(i).toUtf8();
    }
    return Digest::md5Hex(joined);
}

bool ServiceController::isServerAddress(const QString &address)
{
    // StrictMode rejects malformed text that the default mode would try to repair. "example.com"
    // without a scheme counts as relative and is refused too.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool ServiceController::mayCarryCredentials(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// ---- server lookup

void ServiceController::getServer()
{
    Model &m = Model::getInstance();
    StorageController &storage = StorageController::getInstance();
    // The reply replaces the configuration in memory: not before what was typed and edited is stored.
    if (!storage.saveLogin() || !storage.saveStatus()) {
        // The condition stops at the first failure: when saveLogin() fails, saveStatus() is not
        // attempted.
        log(QStringLiteral("ServiceController: getServer ERROR: the login or the status could not be saved"));
        showError(storage.lastSaveFailure());
        return;
    }

    const QString address = DeploymentSettings::getInstance().bootstrapServer().trimmed() + LOOKUP_PATH;
    log(QStringLiteral("ServiceController: getServer server:") + loggable(address));
    if (m_popup)
        m_popup->showMsg(m.text(QStringLiteral("configLoad")));

    // The lookup password is a credential too.
    if (!mayCarryCredentials(QUrl(address))) {
        // An empty or relative address ends here as well, because it has neither the https scheme
        // nor a host.
        getServerError(QStringLiteral("credentials are sent over https only: ") + loggable(address));
        return;
    }
    HttpRequest *request =
        HttpRequest::get(address, {{QStringLiteral("customer"), EscapeUtil::escape(m.customer)},
                                   {QStringLiteral("pw"), EscapeUtil::escape(m.getServerPW())}});
    connect(request, &HttpRequest::succeeded, this,
            [this](const QByteArray &body) { getServerResult(QString::fromUtf8(body)); });
    connect(request, &HttpRequest::failed, this, [this, request](const QString &error) {
        getServerError(error + QStringLiteral(" url:") + request->loggableUrl());
    });
    request->start();
}

void ServiceController::getServerError(const QString &error)
{
    log(QStringLiteral("ServiceController: getServerError: ") + error);
    showError(tr_("connectionError") + QStringLiteral(" (getServerError)"));
}

void ServiceController::getServerResult(const QString &reply)
{
    // A reply of white space alone names no server either.
    if (reply.trimmed().isEmpty()) {
        // An empty reply is shown as a rejected login, whereas a reply that is no address counts
        // as a connection error.
        log(QStringLiteral("ServiceController: getServerResult: Server config error. No serverURL."));
        showError(QStringLiteral("Login incorrect!"));
        return;
    }
    // Checked before the assignment, so an unusable reply leaves the previous serverURL in place.
    if (!isServerAddress(reply)) {
        getServerError(QStringLiteral("the reply is no http(s) address"));
        return;
    }
    // Kept as received; white space is trimmed where addresses are composed.
    Model::getInstance().serverURL = reply;
    getConfig();
}

// ---- configuration download

void ServiceController::getConfig()
{
    Model &m = Model::getInstance();
    // serverURL is stored untrimmed; a line break at its end would otherwise land between the host
    // and the path.
    const QString address = m.serverURL.trimmed() + CONFIG_PATH;
    log(QStringLiteral("ServiceController: getConfig server: ") + loggable(address));
    if (!isServerAddress(m.serverURL)) {
        getConfigError(QStringLiteral("no server address"));
        return;
    }
    // isServerAddress() also admits plain http, so an http server on another machine passes the
    // check above and is stopped here, before user name and password are sent.
    if (!mayCarryCredentials(QUrl(address))) {
        getConfigError(QStringLiteral("credentials are sent over https only: ") + loggable(address));
        return;
    }
    HttpRequest *request = HttpRequest::get(address, {{QStringLiteral("user"), EscapeUtil::escape(m.user)},
                                                      {QStringLiteral("pw"), EscapeUtil::escape(m.password)},
                                                      {QStringLiteral("version"), m.appVersion}});
    connect(request, &HttpRequest::succeeded, this, [this](const QByteArray &body) {
        QString error;
        // `succeeded` only means that a body arrived; it must also parse as XML before it is taken
        // as a configuration.
        const XmlElement reply = XmlElement::parse(body, &error);
        if (reply.isNull()) {
            getConfigError(QStringLiteral("the reply is no XML document: ") + error);
            return;
        }
        log(QStringLiteral("ServiceController: getConfigResult: "));
        getConfigResult(reply);
    });
    connect(request, &HttpRequest::failed, this, [this, request](const QString &error) {
        getConfigError(error + QStringLiteral(" url:") + request->loggableUrl());
    });
    request->start();
}

void ServiceController::getConfigError(const QString &error)
{
    // The log gets the full reason, while the popup shows only the general text with a marker that
    // tells this step from the server lookup.
    log(QStringLiteral("ServiceController: getConfigError: ") + error);
    showError(tr_("connectionError") + QStringLiteral(" (getConfigError)"));
}
