#pragma once

#include "core/instrument_state.h"
#include "core/window_services.h"

// The data log: START LOG, END LOG, RECALL, the one-second tick and the log line.
void pressStartLogKey(InstrumentState& state, WindowServices& panel);  // Label18
void pressEndLogKey(InstrumentState& state, WindowServices& panel);    // Label19
void pressRecallKey(InstrumentState& state, WindowServices& panel);    // Label20
void logTimerTick(InstrumentState& state);                              // Timer1, every 1000 ms
// The last step of every measurement cycle: writes a line when one is due.
void writeLogLineIfDue(InstrumentState& state, WindowServices& panel);
// Closes an open log with every line written so far (END LOG and the end of the program).
void closeLogFile(InstrumentState& state);
