#pragma once

#include <functional>
#include <string>

#include "core/instrument_state.h"
#include "core/window_services.h"

// The steps of startup that belong to other parts of the instrument, called at their places.
struct StartupSteps {
  std::function<bool()> initDevices;  // the input-device check; false: the program has ended
  std::function<void()> initFft;      // the transform's tables
  std::function<void()> buildWindowTable;
};

// The record as every instrument starts from it, before a settings file is read: the PKPK level
// type and the channel split's length of 16384 bytes (LevelPkpk = 1, SplitLength = 16384).
void prepareRecord(InstrumentState& state);

// Startup, before the panel first shows: the record prepared, lamp black, the device check, the
// transform's tables, the analysis window, the settings file (or the boxes' factory texts at a
// first start) and beside it the added functions' settings file, then the settings shown on the
// panel. Returns false when the program ended during startup.
bool runStartupSequence(InstrumentState& state, WindowServices& panel, const StartupSteps& steps,
                        const std::string& settingsPath);

// Shows the loaded settings on the panel; an element whose setting is off keeps its look.
void applySettingsToPanel(const InstrumentState& state, WindowServices& panel);

// EXIT: saves the settings, then the added functions' settings beside them (to no file when the
// path is empty); stops capture and ends the program when capture runs, otherwise closes the main
// window (an open help window stays until it is closed).
void pressExitKey(InstrumentState& state, WindowServices& panel, const std::string& settingsPath,
                  const std::function<void()>& stopCapture);

// The main window is closing (EXIT with capture stopped, or the system's close): stops capture
// and ends the program when capture runs. Never saves the settings.
void onMainWindowClosing(InstrumentState& state, WindowServices& panel,
                         const std::function<void()>& stopCapture);

// Ends the program at once: the data log is closed with every line written so far, then the
// window system stops every further handler.
void endProgram(InstrumentState& state, WindowServices& panel);

// Closes an open data log with every line written so far (END LOG and the end of the program).
void closeLogFile(InstrumentState& state);
