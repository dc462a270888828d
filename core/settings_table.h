#pragma once

#include <array>
#include <string_view>

#include "core/instrument_state.h"

// How a setting is written to and read from the settings file.
enum class SettingKind { Int16, Int32, Real, Text };

// One of the twenty settings: its field in the record and its value when no settings file
// exists. Exactly one of the member pointers is set, the one of its kind.
struct SettingField {
  std::string_view name;
  SettingKind kind;
  int16_t InstrumentState::*int16Field;
  int32_t InstrumentState::*int32Field;
  double InstrumentState::*realField;
  FixedText<kReadoutTextCapacity> InstrumentState::*textField;
  double defaultValue;  // texts default to the empty text
};

namespace settings_detail {
constexpr SettingField int16Setting(std::string_view name, int16_t InstrumentState::*field,
                                    double defaultValue = 0) {
  return {name, SettingKind::Int16, field, nullptr, nullptr, nullptr, defaultValue};
}
constexpr SettingField int32Setting(std::string_view name, int32_t InstrumentState::*field) {
  return {name, SettingKind::Int32, nullptr, field, nullptr, nullptr, 0};
}
constexpr SettingField realSetting(std::string_view name, double InstrumentState::*field) {
  return {name, SettingKind::Real, nullptr, nullptr, field, nullptr, 0};
}
constexpr SettingField textSetting(std::string_view name,
                                   FixedText<kReadoutTextCapacity> InstrumentState::*field) {
  return {name, SettingKind::Text, nullptr, nullptr, nullptr, field, 0};
}
}  // namespace settings_detail

// The twenty settings in the order of the settings file, with their defaults.
inline constexpr std::array<SettingField, 20> kSettingsTable = {
    settings_detail::int16Setting("AveFreqOn", &InstrumentState::AveFreqOn),
    settings_detail::int32Setting("AveCount", &InstrumentState::AveCount),
    settings_detail::textSetting("FreqText", &InstrumentState::FreqText),
    settings_detail::textSetting("LevelText", &InstrumentState::LevelText),
    settings_detail::int16Setting("PeriodMode", &InstrumentState::PeriodMode),
    settings_detail::int16Setting("LockOn", &InstrumentState::LockOn),
    settings_detail::int16Setting("IntegerReadout", &InstrumentState::IntegerReadout),
    settings_detail::int16Setting("TraditionalMode", &InstrumentState::TraditionalMode),
    settings_detail::realSetting("TrigLevel", &InstrumentState::TrigLevel),
    settings_detail::int16Setting("DbvUnits", &InstrumentState::DbvUnits),
    settings_detail::int16Setting("RightChannel", &InstrumentState::RightChannel),
    settings_detail::int16Setting("CalOn", &InstrumentState::CalOn),
    settings_detail::realSetting("CalReference", &InstrumentState::CalReference),
    settings_detail::int16Setting("LowFreqMode", &InstrumentState::LowFreqMode),
    settings_detail::int16Setting("LevelAve", &InstrumentState::LevelAve),
    settings_detail::int16Setting("LevelRms", &InstrumentState::LevelRms),
    settings_detail::int16Setting("LevelPkpk", &InstrumentState::LevelPkpk, 1),
    settings_detail::int16Setting("SmoothOn", &InstrumentState::SmoothOn),
    settings_detail::int16Setting("MilliVolts", &InstrumentState::MilliVolts),
    settings_detail::int32Setting("DeviceId", &InstrumentState::DeviceId),
};
