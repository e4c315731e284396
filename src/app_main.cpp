/*
 * Brings the process up step by step and then hands control to the Qt event loop. The application
 * object comes first, then its name, resources and font, then command-line arguments and
 * deployment settings, and last the entry object, whose engine starts just before the loop.
 */
#include "Quintaro_Boothwise_v2.h"
#include "platform/BoothwiseApplication.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "utils/Logger.h"

#include <QApplication>
#include <QFont>
#include <QTextStream>

int main(int argc, char **argv)
{
    BoothwiseApplication app(argc, argv);
    // No organisation: the storage folder is ~/.local/share/Boothwise.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("Boothwise"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BOOTHWISE_VERSION));
    initEmbeddedResources();
    // Text formats without a family draw in the application font: make that the embedded UI face.
    if (const QString family = uiFontFamily(); !family.isEmpty()) {
        QFont font = QApplication::font();
        font.setFamily(family);
        QApplication::setFont(font);
    }

    Runtime &runtime = Runtime::getInstance();
    const Runtime::Arguments arguments = Runtime::parseArguments(app.arguments());
    QTextStream err(stderr);
    // Argument errors go to stderr but do not stop the start; the parsed arguments are applied all
    // the same.
    for (const QString &e : arguments.errors)
        err << "boothwise: " << e << Qt::endl;
    runtime.applyArguments(arguments);

    DeploymentSettings &settings = DeploymentSettings::getInstance();
    // A failed read does not stop the start; it is logged once the entry object exists.
    const bool settingsRead = settings.load();

    Quintaro_Boothwise_v2 entry;
    if (!settingsRead)
        Logger::getInstance().log(QStringLiteral("Quintaro_Boothwise_v2: no deployment settings read from ") +
                                  DeploymentSettings::defaultPath());
    entry.startEngine();
    return app.exec();
}
