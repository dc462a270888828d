#include "audio/generator_player_settings.h"

#include <array>

namespace {

constexpr double kLargestCalibrationVolts = 1000;

AddedReal calibrationSetting(const std::string& name) {
  return {name, 0.0, 0.0, kLargestCalibrationVolts};
}

std::string deviceNameOf(GeneratorPlayer& player) {
  return player.output().deviceName(player.device()).value_or(std::string());
}

}  // namespace

void applyGeneratorSettings(const AddedSettings& settings, GeneratorPlayer& player) {
  GeneratorSettings signal = player.settings();
  signal.waveform = kGeneratorWaveforms[static_cast<std::size_t>(settings.get(kGeneratorWaveform))];
  signal.frequencyHz = settings.get(kGeneratorFrequency);
  signal.levelDbfs = settings.get(kGeneratorLevel);
  signal.channels =
      kGeneratorChannelChoices[static_cast<std::size_t>(settings.get(kGeneratorChannels))];
  player.change(signal);

  const std::string wanted = settings.get(kGeneratorDevice);
  AudioOutput& output = player.output();
  int device = 0;
  for (int i = 0; i < output.deviceCount(); ++i) {
    if (!wanted.empty() && output.deviceName(i) == wanted) device = i;
  }
  player.setDevice(device);
  player.setCalibration(keptOutputCalibration(settings, deviceNameOf(player)));
  player.setUnit(settings.get(kGeneratorInVolts) ? LevelUnit::Volts : LevelUnit::Dbfs);
}

void keepGeneratorSettings(AddedSettings& settings, GeneratorPlayer& player) {
  const GeneratorSettings& signal = player.settings();
  settings.set(kGeneratorWaveform, choiceIndex(kGeneratorWaveforms, signal.waveform));
  settings.set(kGeneratorFrequency, signal.frequencyHz);
  settings.set(kGeneratorLevel, signal.levelDbfs);
  settings.set(kGeneratorChannels, choiceIndex(kGeneratorChannelChoices, signal.channels));
  settings.set(kGeneratorInVolts, player.unit() == LevelUnit::Volts);
  const std::string device = deviceNameOf(player);
  if (!device.empty()) settings.set(kGeneratorDevice, device);
}

std::string outputCalibrationSettingName(std::string_view deviceName) {
  std::string name = "generator.volts_at_0dbfs.";
  const auto first = deviceName.find_first_not_of(' ');
  const auto last = deviceName.find_last_not_of(' ');
  if (first == std::string_view::npos) return name;
  for (const char c : deviceName.substr(first, last - first + 1)) {
    const auto byte = static_cast<unsigned char>(c);
    name.push_back(c == '=' || byte < 0x20 || byte == 0x7f ? '_' : c);
  }
  return name;
}

std::optional<double> keptOutputCalibration(const AddedSettings& settings,
                                            std::string_view deviceName) {
  const double volts = settings.get(calibrationSetting(outputCalibrationSettingName(deviceName)));
  if (!(volts > 0)) return std::nullopt;
  return volts;
}

bool keepOutputCalibration(AddedSettings& settings, std::string_view deviceName,
                           std::optional<double> volts) {
  const std::string name = outputCalibrationSettingName(deviceName);
  if (!volts) {
    settings.remove(name);
    return true;
  }
  if (!(*volts > 0)) return false;
  return settings.set(calibrationSetting(name), *volts);
}
