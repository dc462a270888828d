#pragma once

#include "audio/capture_control.h"
#include "core/instrument_state.h"
#include "core/window_services.h"

// Every key of the front panel, in the order of the key table (audio/panel_key_table.h).
enum class PanelKey {
  Traditional,     // Trad.: pulse counting
  Lf,              // LF: FFT at 11025 samples/s
  Fft,             // FFT at 44100 samples/s
  HzMs,            // Hz/ms: frequency or period readout
  Start,           // START capture
  Stop,            // STOP capture
  LeftRight,       // L / R: the channel measured
  StartLog,        // Data Log Start
  EndLog,          // Data Log End
  Recall,          // Data Log Recall
  Cal,             // ACVM Cal Set
  Reset,           // ACVM Cal Clr
  IntegerReadout,  // 0/0.00
  AveFr,           // Frequency Ave
  Lock,            // Frequency Lock
  Pkpk,            // ACVM Mode pk-pk
  Rms,             // ACVM Mode RMS
  Ave,             // ACVM Mode AVE
  Help,            // the help and configuration window
  Volts,           // ACVM Units Volts
  Dbv,             // ACVM Units dBV
  Smooth,          // ACVM Units Smooth
  Exit,            // the X on the metal: save the settings and end
};

// Presses a key of the panel: the one place where a key meets the instrument's steps. Every
// caller (the panel's hot spots, the headless command, the soak, the remote control) presses
// keys here, so that no caller can forget a part of a key:
// - the counting-mode keys set their mode, then restart capture in it (capture runs after
//   them, also when it was stopped);
// - START and STOP start and stop capture; EXIT saves the settings to the record's
//   SettingsPath, then stops capture and ends the program when capture runs, otherwise closes
//   the main window;
// - Help asks the window services for the help window;
// - every other key is its step of counter/, voltmeter/ or datalog/.
// Without a capture control (nullptr) the keys that start or stop capture do only their other
// work. After the program has ended no key does anything.
void pressPanelKey(PanelKey key, InstrumentState& state, WindowServices& panel,
                   CaptureControl* capture);
