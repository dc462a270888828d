#pragma once

#include <string_view>

#include "core/instrument_state.h"
#include "core/program_steps.h"
#include "core/window_services.h"

// The first line of every data log, and of the readings qx7150-measure prints.
inline constexpr std::string_view kLogHeader = "Frequency, Level, Time";

// The data log: START LOG, END LOG, RECALL, the one-second tick and the log line.
//
// A log file holds the header "Frequency, Level, Time" and one line per due interval:
// FreqText ", " LevelText ", " the time of day ("3:07:09 p"), every line ended by CR LF and
// on the disk (flushed and synchronised) as soon as it is written. A log that cannot be opened or
// written, or whose file is removed (with its folder or alone) while it runs, is ended with one
// warning that names the file and the reason.

// Label18: asks for the interval (an entry below 4 s gets one second more) and a file, closes
// a log that is still open, then starts a new log in the chosen file, emptied first. Cancel in
// the file dialog ends the log.
void pressStartLogKey(InstrumentState& state, WindowServices& panel);
// Label19: LOG hidden, LogOn = 0, the file closed. LogFileName stays.
void pressEndLogKey(InstrumentState& state, WindowServices& panel);
// Label20: opens a chosen file in its associated program. Keeps its own file name
// (RecallFileName); the running log goes on untouched.
void pressRecallKey(InstrumentState& state, WindowServices& panel);
// Timer1, every 1000 ms: LogTickCount + 1, from 0 again after 100000.
void logTimerTick(InstrumentState& state);
// The last step of every measurement cycle: writes a line when a log is on and LogTickCount is
// a whole multiple of LogInterval (every cycle when LogInterval is 0), then counts it.
void writeLogLineIfDue(InstrumentState& state, WindowServices& panel);
// closeLogFile (END LOG and the end of the program) is in core/program_steps.h.
