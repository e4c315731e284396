#include "Main.h"
#include "Quintaro_Boothwise_v2.h"
#include "kit/ScreenNavigator.h"
#include "platform/BoothwiseApplication.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/Runtime.h"
#include "utils/Logger.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QMainWindow>
#include <QTextStream>
#include <QTimer>

namespace {
// BOOTHWISE_EXIT_AFTER_FIRST_PAINT=1 (start-up measurements): quit once the first screen has been painted.
class QuitAfterFirstPaint : public QObject
{
public:
    explicit QuitAfterFirstPaint(const Quintaro_Boothwise_v2 &entry) : m_entry(entry) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A paint once the first screen stands in the navigator.
        if (event->type() == QEvent::Paint && !m_done && m_entry.main() && m_entry.main()->nav &&
            !m_entry.main()->nav->activeScreenID().isEmpty()) {
            m_done = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const Quintaro_Boothwise_v2 &m_entry;
    bool m_done = false;
};
} // namespace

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
    for (const QString &e : arguments.errors)
        err << "boothwise: " << e << Qt::endl;
    runtime.applyArguments(arguments);

    DeploymentSettings &settings = DeploymentSettings::getInstance();
    const bool settingsRead = settings.load();

    Quintaro_Boothwise_v2 entry;
    if (!settingsRead)
        Logger::getInstance().log(QStringLiteral("Quintaro_Boothwise_v2: no deployment settings read from ") +
                                  DeploymentSettings::defaultPath());
    QuitAfterFirstPaint quitAfterFirstPaint(entry);
    if (qEnvironmentVariableIntValue("BOOTHWISE_EXIT_AFTER_FIRST_PAINT") == 1)
        app.installEventFilter(&quitAfterFirstPaint);
    entry.startEngine();
    return app.exec();
}
