// Renders the kit gallery and the first screens at phone and tablet sizes into PNG files:
//     shots OUTPUT_FOLDER
// Runs offscreen in a temporary HOME with QStandardPaths' test mode (no user data is read or written) and
// settles posted work instead of waiting on timers: transitions and fades run with a duration of 0.
#include "EditorPhoneShots.h"
#include "ContentShots.h"
#include "EditorShots.h"
#include "Gallery.h"
#include "MediaShots.h"
#include "OverviewShots.h"
#include "PromptShots.h"
#include "ShellShots.h"
#include "SettingsShots.h"
#include "SearchShots.h"
#include "SketchShots.h"

#include "Main.h"
#include "Model.h"
#include "Quintaro_Boothwise_v2.h"
#include "components/popups/ServicePopup.h"
#include "controller/StorageController.h"
#include "kit/KitRender.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "platform/BoothwiseApplication.h"
#include "platform/EmbeddedResources.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <memory>

namespace {
struct Device
{
    const char *name;
    QSize stage;
    double dpi;
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A store with a configuration as a login leaves it: a template and a layout with the three page types.
void writeConfiguredStore(const QString &folder)
{
    StorageController &storage = StorageController::getInstance();
    Model &model = Model::getInstance();
    storage.reopenStore(folder);
    model.sheets->setItems({XmlElement::parse(QByteArray("<sheet><id>1</id><name/></sheet>"))});
    model.layout =
        XmlElement::parse(QByteArray("<layout><page><type>home</type></page><page><type>editor</type>"
                                     "</page><page><type>more</type></page></layout>"));
    storage.saveConfig();
    model.sheets->setItems({});
    model.layout = XmlElement();
}

// Starts the application on the store in `folder` and renders its window once the first screen stands.
QString shootScreen(const QString &folder, const QString &path,
                    const std::function<void(Main *)> &before = {})
{
    StorageController::getInstance().reopenStore(folder);
    auto entry = std::make_unique<Quintaro_Boothwise_v2>();
    entry->startEngine();
    Main *main = entry->main();
    // Build the first screen again without the fade, so the picture shows it fully.
    main->nav->setTransitionDuration(0);
    main->screenRefresh();
    if (before)
        before(main);
    settle();
    // The main shell fades its first screen in on its own navigator: the picture waits for the end.
    if (ScreenNavigator *inner = Model::getInstance().nav)
        (void)QTest::qWaitFor([inner] { return !inner->isTransitionActive(); }, 2000);
    settle();
    const bool ok = Kit::renderToImage(entry->window(), 1.0, Qt::white).save(path);
    entry.reset();
    for (QWidget *p : PopUpManager::popUps())
        PopUpManager::removePopUp(p, true);
    settle();
    return ok ? path : QString();
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/boothwise-shots-XXXXXX"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BoothwiseApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Boothwise"));
    QStandardPaths::setTestModeEnabled(true);
    initEmbeddedResources();
    // Text formats without a family draw in the application font: make that the embedded UI face.
    if (const QString family = uiFontFamily(); !family.isEmpty()) {
        QFont font = QApplication::font();
        font.setFamily(family);
        QApplication::setFont(font);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: shots OUTPUT_FOLDER" << Qt::endl;
        return 2;
    }
    const QString outDir = QDir(args.at(1)).absolutePath();
    if (!QDir().mkpath(outDir)) {
        err << "shots: cannot create " << outDir << Qt::endl;
        return 1;
    }

    MemoryProtectedStorage secrets;
    StorageController::getInstance().setProtectedStorage(&secrets);
    ServicePopup::setFadeDuration(0);
    Runtime &runtime = Runtime::getInstance();

    const Device devices[] = {{"phone", QSize(1242, 2688), 458}, {"tablet", QSize(2048, 1536), 264}};
    QStringList written;
    int failures = 0;
    for (const Device &d : devices) {
        runtime.setStageSize(d.stage);
        runtime.setScreenDpi(d.dpi);
        const QString device = QString::fromLatin1(d.name);
        const QString emptyStore = home.filePath(device + QStringLiteral("-empty"));
        const QString configuredStore = home.filePath(device + QStringLiteral("-configured"));
        QDir().mkpath(emptyStore);
        QDir().mkpath(configuredStore);
        writeConfiguredStore(configuredStore);

        auto shot = [&](const QString &name) { return QDir(outDir).filePath(device + u'-' + name + ".png"); };
        written << shootScreen(emptyStore, shot(QStringLiteral("screen-login")));
        written << shootScreen(configuredStore, shot(QStringLiteral("screen-main")));
        written << shootScreen(emptyStore, shot(QStringLiteral("screen-login-busy")), [](Main *) {
            auto *popup = new ServicePopup();
            QObject::connect(popup, &ServicePopup::removed, popup, &QObject::deleteLater);
            popup->showMsg(Model::getInstance().text(QStringLiteral("configLoad")));
        });

        // The gallery runs with the theme of a started application, on a stage of the device's size.
        StorageController::getInstance().reopenStore(emptyStore);
        auto entry = std::make_unique<Quintaro_Boothwise_v2>();
        entry->startEngine();
        QWidget stage;
        stage.resize(d.stage);
        stage.show();
        PopUpManager::setRoot(&stage);
        Gallery gallery(&stage, outDir, device);
        written << gallery.renderAll();
        PopUpManager::setRoot(nullptr);
        written << shootPrompts(outDir, device, d.stage);
        written << shootShell(outDir, device, d.stage);
        written << shootSettings(outDir, device, d.stage);
        written << shootContent(outDir, device, d.stage);
        written << shootSketches(outDir, device, d.stage);
        written << shootMedia(outDir, device, d.stage);
        written << shootOverview(outDir, device, d.stage);
        if (device == QLatin1String("tablet"))
            written << shootEditor(outDir, device, d.stage);
        written << shootEditorEnd(outDir, device, d.stage);
        written << shootSearch(outDir, device, d.stage);
        entry.reset();
        settle();
    }
    for (const QString &w : written) {
        if (w.isEmpty())
            ++failures;
        else
            out << w << Qt::endl;
    }
    if (failures)
        err << "shots: " << failures << " picture(s) could not be written" << Qt::endl;
    return failures ? 1 : 0;
}
