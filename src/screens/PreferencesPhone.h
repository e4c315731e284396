#pragma once

#include "screens/PreferencesBase.h"

// The phone settings screen ("prefs"): logo block, settings section and general section in one column, the
// other section inside the general one; titled pickers.
class PreferencesPhone : public PreferencesBase
{
    Q_OBJECT
public:
    explicit PreferencesPhone(QWidget *parent = nullptr);
};
