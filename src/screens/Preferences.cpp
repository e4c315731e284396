/*
 * Builds the shared settings screen with its tablet flag set.
 */
#include "screens/Preferences.h"

Preferences::Preferences(QWidget *parent) : PreferencesBase(true, parent) {}
