#include "audio/high_resolution_settings.h"

#include "counter/timebase_correction.h"

namespace {

AddedReal clockErrorSetting(const std::string& name) {
  return {name, 0.0, -kLargestClockErrorPpm, kLargestClockErrorPpm};
}

}  // namespace

void applyHighResolutionSettings(const AddedSettings& settings, HighResolutionCounter& counter) {
  counter.setGateSeconds(settings.get(kHighResolutionGate));
  counter.setOn(settings.get(kHighResolutionOn));
}

void keepHighResolutionSettings(AddedSettings& settings, const HighResolutionCounter& counter) {
  settings.set(kHighResolutionOn, counter.on());
  settings.set(kHighResolutionGate, counter.gateSeconds());
}

std::string clockErrorSettingName(std::string_view deviceName) {
  const auto first = deviceName.find_first_not_of(' ');
  const auto last = deviceName.find_last_not_of(' ');
  std::string name = "timebase_ppm.";
  if (first == std::string_view::npos) return name;
  for (const char c : deviceName.substr(first, last - first + 1)) {
    const auto byte = static_cast<unsigned char>(c);
    name.push_back(c == '=' || byte < 0x20 || byte == 0x7f ? '_' : c);
  }
  return name;
}

double keptClockError(const AddedSettings& settings, std::string_view deviceName) {
  const std::string name = clockErrorSettingName(deviceName);
  return settings.get(clockErrorSetting(name));
}

bool keepClockError(AddedSettings& settings, std::string_view deviceName, double ppm) {
  const std::string name = clockErrorSettingName(deviceName);
  return settings.set(clockErrorSetting(name), ppm);
}

void forgetClockError(AddedSettings& settings, std::string_view deviceName) {
  settings.remove(clockErrorSettingName(deviceName));
}
