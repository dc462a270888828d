/*
 * Handlers for the voltmeter's keys, each updating InstrumentState and the panel; the level-type
 * and unit keys also restart the smoothing.
 */
#pragma once

#include "core/instrument_state.h"
#include "core/window_services.h"

// Keys of the AC voltmeter.
void pressLeftRightKey(InstrumentState& state, WindowServices& panel);  // Label17
// Toggles CAL; it turns on only with a positive, finite last level in volts, which becomes the
// reference.
void pressCalKey(InstrumentState& state, WindowServices& panel);        // Label21
void pressResetKey(InstrumentState& state, WindowServices& panel);      // Label22
void pressPkpkKey(InstrumentState& state, WindowServices& panel);       // Label27
void pressRmsKey(InstrumentState& state, WindowServices& panel);        // Label28
void pressAveKey(InstrumentState& state, WindowServices& panel);        // Label29
void pressVoltsKey(InstrumentState& state, WindowServices& panel);      // Label31
void pressDbvKey(InstrumentState& state, WindowServices& panel);        // Label32
// Turning smoothing on empties it first; turning it off keeps the sum.
void pressSmoothKey(InstrumentState& state, WindowServices& panel);     // Label33
