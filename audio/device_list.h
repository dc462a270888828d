#pragma once

#include <string_view>

#include "audio/audio_input.h"
#include "core/instrument_state.h"
#include "core/window_services.h"

// Longest device name the list shows, in characters.
inline constexpr int kDeviceNameMaxChars = 32;
// The list entry of a device whose name cannot be had.
inline constexpr std::string_view kUnnamedDeviceEntry = "(unnamed input device)";

// The no-devices check of startup: with no input device the operator is told and the program
// ends (returns false); otherwise returns true and stores nothing.
bool InitDevices(AudioInput& input, WindowServices& panel);

// Fills the help window's device list List1: one entry per device in device order, then the
// entry of DeviceId selected (its selection handler runs) when it names a device; otherwise no
// entry is selected and DeviceId stays as it is.
void fillDeviceList(AudioInput& input, InstrumentState& state, WindowServices& panel);

// List1_Click: the selected entry's number becomes DeviceId, used from the next start of
// capture.
void onDeviceListClick(InstrumentState& state, int index);
