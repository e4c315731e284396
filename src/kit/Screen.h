#pragma once

#include "kit/Kit.h"

#include <QVariantMap>

class ScreenNavigator;

// The base of the screens a ScreenNavigator shows. The navigator creates a fresh screen at every showing,
// hands it the properties registered with its id through setScreenProperties (before the screen
// initialises, so initialize() can read them), and disposes it when it leaves: dispose() runs, then the
// screen is deleted (deferred).
class Screen : public KitBase<QWidget>
{
    Q_OBJECT
public:
    explicit Screen(QWidget *parent = nullptr);
    QString styleLookupKey() const override { return QStringLiteral("Screen"); }

    // The navigator that shows this screen (none before it is shown) and the id it was shown under.
    ScreenNavigator *screenNavigator() const { return m_navigator; }
    QString screenID() const { return m_screenID; }

    // Receives the registered properties. The default sets each entry as a QObject property, so a screen
    // declares a Q_PROPERTY for what it takes or reads dynamic properties; screens that want the map
    // itself override this.
    virtual void setScreenProperties(const QVariantMap &properties);
    // Runs once, right before the navigator deletes the screen. Release what outlives the screen here.
    virtual void dispose() {}

private:
    friend class ScreenNavigator;
    ScreenNavigator *m_navigator = nullptr;
    QString m_screenID;
};
