/*
 * Fills the shared Model with sample data, puts one screen at a time on a local stage widget and
 * saves that stage as a PNG once the event loop has run. The data comes first because the screens
 * are built over it. The settings screen is gone before the cover is built, while the warning
 * popup is added with the cover still standing. The stage is the root of PopUpManager for the
 * whole run, so the root is cleared before the stage goes out of scope.
 */
#include "SettingsShots.h"

#include "Model.h"
#include "components/popups/InactivityPopup.h"
#include "kit/AssetStore.h"
#include "kit/KitRender.h"
#include "kit/PopUpManager.h"
#include "platform/DeploymentSettings.h"
#include "screens/HomeCustomer.h"
#include "screens/Preferences.h"
#include "screens/PreferencesPhone.h"
#include "vo/LeadReference.h"

#include <QCoreApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <memory>

namespace {
// Each round delivers posted events, processes pending ones and waits 20 ms, so the default of 4
// gives timers and follow-up layout at least 80 ms. Several rounds are used because handling one
// event can post another.
void settle(int rounds = 4)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

XmlElement xml(const QString &text)
{
    return XmlElement::parse(text.toUtf8());
}

// A cover picture as a customer would ship it: a wide photo-like gradient with a greeting.
Texture coverPicture()
{
    QPixmap pixmap(1600, 1000);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 1600, 1000);
    g.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    g.setColorAt(1, QColor(0x4f, 0xb3, 0xbf));
    p.fillRect(pixmap.rect(), g);
    QFont f = p.font();
    f.setPixelSize(110);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // Taking 300 px off the bottom leaves a rectangle 700 px high, so the greeting centres on y =
    // 350. The second text's rectangle starts at y = 200 and centres on y = 600.
    p.drawText(pixmap.rect().adjusted(0, 0, 0, -300), Qt::AlignCenter,
               QStringLiteral("Welcome to our stand"));
    f.setPixelSize(60);
    f.setBold(false);
    p.setFont(f);
    p.drawText(pixmap.rect().adjusted(0, 200, 0, 0), Qt::AlignCenter,
               QStringLiteral("Tap anywhere to start"));
    // The painter ends before the pixmap is copied into the texture: QPixmap is implicitly shared
    // and must not be shared while a painter is active on it.
    p.end();
    Texture t;
    t.pixmap = pixmap;
    return t;
}
} // namespace

QStringList shootSettings(const QString &outDir, const QString &device, QSize stageSize)
{
    QStringList written;
    Model &m = Model::getInstance();
    const bool tablet = device == QLatin1String("tablet");
    QWidget stage;
    stage.resize(stageSize);
    stage.show();
    PopUpManager::setRoot(&stage);
    auto save = [&](const QString &name) {
        settle();
        const QString path = QDir(outDir).filePath(device + u'-' + name + QStringLiteral(".png"));
        // A failed save adds an empty string, so the list keeps one entry per picture and main()
        // can count the failures.
        written << (Kit::renderToImage(&stage, 1.0, Qt::white).save(path) ? path : QString());
    };

    // A configured account with leads, as after a login and a day at the fair.
    m.customer = QStringLiteral("demo");
    m.user = QStringLiteral("anna");
    m.appVersion = QStringLiteral("2.4.1");
    m.lastUpdate = QStringLiteral("27/12/2026, 09:41");
    m.languages->setItems({xml(QStringLiteral(R"(<language name="English" lang="en-GB"/>)")),
                           xml(QStringLiteral(R"(<language name="Deutsch" lang="de-DE"/>)")),
                           xml(QStringLiteral(R"(<language name="Français" lang="fr-FR"/>)"))});
    m.setLangSelected(0);
    m.sheets->setItems({xml(QStringLiteral("<sheet><sheetName>Trade fair visitor</sheetName></sheet>")),
                        xml(QStringLiteral("<sheet><sheetName>Service inquiry</sheetName></sheet>"))});
    m.sheetSelected = 0;
    m.users->setItems({xml(QStringLiteral(R"(<user username="Anna Berg"/>)")),
                       xml(QStringLiteral(R"(<user username="Jonas Weber"/>)"))});
    m.userSelected = 1;
    QList<LeadReference> leads;
    for (int i = 0; i < 4; ++i) {
        LeadReference r;
        r.id = QString::number(i);
        leads << r;
    }
    m.leads->setItems(leads);
    m.customerModeEnabled = true;
    DeploymentSettings::getInstance().setDiagnosticsAccount(QStringLiteral("demo"));

    {
        // The base pointer lets both devices share the steps below. The end of the block deletes
        // the screen, after dispose() and while its parent stage still exists.
        std::unique_ptr<PreferencesBase> prefs;
        if (tablet)
            prefs = std::make_unique<Preferences>(&stage);
        else
            prefs = std::make_unique<PreferencesPhone>(&stage);
        prefs->setGeometry(stage.rect());
        prefs->show();
        prefs->ensureInitialized();
        save(QStringLiteral("screen-settings"));
        prefs->dispose();
    }
    DeploymentSettings::getInstance().setDiagnosticsAccount(QString());

    // The customer-mode cover, then the inactivity warning over it.
    if (m.assets)
        m.assets->addTexture(QStringLiteral("customer_cover"), coverPicture());
    {
        // The cover texture is registered before this screen is built and removed after the block
        // has destroyed it.
        auto cover = std::make_unique<HomeCustomer>(&stage);
        cover->setGeometry(stage.rect());
        cover->show();
        cover->ensureInitialized();
        save(QStringLiteral("screen-customer-cover"));
        auto *warning = new InactivityPopup({}, QStringLiteral("7"));
        PopUpManager::addPopUp(warning, true, true);
        warning->ensureInitialized();
        save(QStringLiteral("popup-inactivity-warning"));
        warning->close();
        // Lets the closing of the popup run while the cover beneath it still exists.
        settle();
    }
    if (m.assets)
        m.assets->removeTexture(QStringLiteral("customer_cover"));
    m.leads->setItems({});
    PopUpManager::setRoot(nullptr);
    return written;
}
