#pragma once

#include "screens/PreferencesBase.h"

// The tablet settings screen ("prefs"): logo block, then the general section beside the settings and other
// sections; offers customer mode and, for the diagnostics account, the disaster simulation.
class Preferences : public PreferencesBase
{
    Q_OBJECT
public:
    explicit Preferences(QWidget *parent = nullptr);
};
