/*
 * Registers the compiled-in resource data once and loads the two UI fonts once, each step tracked
 * by its own flag in one shared state object. A call made before a QGuiApplication exists does
 * only the first step, and a later call adds the fonts. The family getters run the initialisation
 * themselves, so their callers need no earlier call.
 */
#include "platform/EmbeddedResources.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QtDebug>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void registerResourceData()
{
    Q_INIT_RESOURCE(boothwise_resources);
}

namespace {

struct State
{
    bool resourcesRegistered = false;
    bool fontsLoaded = false;
    QString uiFamily;
};

State &state()
{
    static State s;
    return s;
}

QString loadFont(const char *path)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning() << "EmbeddedResources: cannot load font" << path;
        return {};
    }
    return families.first();
}

} // namespace

void initEmbeddedResources()
{
    State &s = state();
    if (!s.resourcesRegistered) {
        registerResourceData();
        s.resourcesRegistered = true;
    }
    if (s.fontsLoaded)
        return;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Fonts need the GUI application; a later call loads them.
        return;
    }
    // Set before the loads, so a font that fails is not tried, or warned about, again.
    s.fontsLoaded = true;
    const QString regular = loadFont(UI_FONT_REGULAR_PATH);
    const QString bold = loadFont(UI_FONT_BOLD_PATH);
    // The bold file's family stands in when only the regular one fails.
    s.uiFamily = !regular.isEmpty() ? regular : bold;
    if (s.uiFamily.isEmpty())
        return;
    QFont::insertSubstitution(QStringLiteral("SourceSansPro"), s.uiFamily);
    QFont::insertSubstitution(QStringLiteral("Helvetica"), s.uiFamily);
}

QString uiFontFamily()
{
    initEmbeddedResources();
    return state().uiFamily;
}

QString linkFontFamily()
{
    return uiFontFamily();
}
