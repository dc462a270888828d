#pragma once

#include <string>
#include <string_view>

#include "audio/high_resolution_counter.h"
#include "core/added_settings.h"

// The high-resolution frequency's settings in the added functions' file: on or off, the gate,
// and the clock error of each input device that was calibrated, by the device's name.
inline constexpr AddedBool kHighResolutionOn{"hires.on", false};
inline constexpr AddedReal kHighResolutionGate{"hires.gate_seconds", 1.0, 0.1, 10.0};

// Turns the counter on or off and sets its gate as the settings say (a gate that is none of
// 0.1, 1 and 10 s is 1 s).
void applyHighResolutionSettings(const AddedSettings& settings, HighResolutionCounter& counter);
// Keeps the counter's on/off and gate in the settings.
void keepHighResolutionSettings(AddedSettings& settings, const HighResolutionCounter& counter);

// The name under which a device's clock error is kept: "timebase_ppm." and the device's name,
// with "=" and control characters made "_" and blanks at either end left out.
std::string clockErrorSettingName(std::string_view deviceName);
// The device's clock error in ppm; 0 when none is kept.
double keptClockError(const AddedSettings& settings, std::string_view deviceName);
// Keeps a device's clock error; false when it cannot be kept (beyond +-1000 ppm).
bool keepClockError(AddedSettings& settings, std::string_view deviceName, double ppm);
void forgetClockError(AddedSettings& settings, std::string_view deviceName);
