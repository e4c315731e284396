/*
 * Builds the shared settings screen with its tablet flag cleared.
 */
#include "screens/PreferencesPhone.h"

PreferencesPhone::PreferencesPhone(QWidget *parent) : PreferencesBase(false, parent) {}
