#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "audio/generator_player.h"
#include "core/added_settings.h"

// The generator window's last settings in the added functions' file: the signal, the level's
// unit and the output device by its name; and the calibration of each output device that was
// calibrated, by the device's name ("0 dBFS reads X V rms at the output"). Never whether the
// generator was on: it is off at every start.
inline constexpr AddedInt kGeneratorWaveform{"generator.waveform", 0, 0, 6};
inline constexpr AddedReal kGeneratorFrequency{"generator.frequency_hz", 1000, 0.001, 23999};
inline constexpr AddedReal kGeneratorLevel{"generator.level_dbfs", -20, -200, 0};
inline constexpr AddedInt kGeneratorChannels{"generator.channels", 2, 0, 3};
inline constexpr AddedBool kGeneratorInVolts{"generator.level_in_volts", false};
inline constexpr AddedText kGeneratorDevice{"generator.output_device", ""};

// Gives the player the settings kept: the signal (settings it refuses leave its own), the
// device found by its name among the output's devices (the first when it is not there), that
// device's calibration and the unit (volts only with a calibration).
void applyGeneratorSettings(const AddedSettings& settings, GeneratorPlayer& player);
// Keeps the player's settings, and the name of its device.
void keepGeneratorSettings(AddedSettings& settings, GeneratorPlayer& player);

// The name under which an output device's calibration is kept: "generator.volts_at_0dbfs."
// and the device's name, with "=" and control characters made "_".
std::string outputCalibrationSettingName(std::string_view deviceName);
std::optional<double> keptOutputCalibration(const AddedSettings& settings,
                                            std::string_view deviceName);
// Keeps a device's calibration (volts rms above 0, at most 1000); none forgets it. False when
// it cannot be kept.
bool keepOutputCalibration(AddedSettings& settings, std::string_view deviceName,
                           std::optional<double> volts);
