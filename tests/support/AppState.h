#pragma once

#include <QString>

class MemoryProtectedStorage;

// One clean application state for every test: call AppState::reset() first thing in init(), after
// TestEnv::isolate() in initTestCase(), and set up what the suite needs on top of it.
//
// reset() puts the application where a freshly started process stands:
// - every data member of Model back to its initial value (selections, login, configuration, the lead list
//   and the open lead, the lists, the records, the switches) and `local` to the default localisation
//   document once Model::init() has run; kept is what start-up sets once for the process: the links (main,
//   nav, theme, atlas, assets, whose pictures are dropped), the device class and scale, the folders,
//   appVersion and deviceId;
// - the controllers idle (a running content or database update is waited for), with fresh status popups,
//   no upload under way, no content errors, and the app's pauses;
// - the settings store opened anew in its default folder with none of its files, the in-memory keychain
//   empty, working and in use, the file write fault seam off, the network back to the real manager, and the
//   log file in its place and empty.
// It returns false (with a warning) when an update does not end within 30 s.
namespace AppState {
bool reset();
// The keychain fake the storage controller uses from reset() on.
MemoryProtectedStorage &secrets();
} // namespace AppState
