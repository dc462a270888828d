#pragma once

#include "core/instrument_state.h"
#include "core/window_services.h"

// Keys of the frequency counter. The three mode keys set the counting mode and its caption
// only; the panel then restarts capture (audio/capture_restart.h).
void pressTraditionalKey(InstrumentState& state, WindowServices& panel);  // Label11
void pressLfKey(InstrumentState& state, WindowServices& panel);           // Label12
void pressFftKey(InstrumentState& state, WindowServices& panel);          // Label13
void pressHzMsKey(InstrumentState& state, WindowServices& panel);         // Label14
void pressIntegerReadoutKey(InstrumentState& state);                      // Label24
void pressAveFrKey(InstrumentState& state, WindowServices& panel);        // Label25
void pressLockKey(InstrumentState& state, WindowServices& panel);         // Label26
