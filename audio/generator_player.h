#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "audio/audio_output.h"
#include "generator/generator.h"
#include "generator/generator_settings.h"

// Told by the generator's player of what changed, from the event loop.
class GeneratorPlayerObserver {
 public:
  virtual ~GeneratorPlayerObserver() = default;
  // The settings, the device, the level unit or on/off changed.
  virtual void generatorChanged() {}
  // The output device stopped working while the generator played: it is off now.
  virtual void generatorFailed(std::string_view /*reason*/) {}
};

// The unit the operator sets the generator's level in: dBFS, or volts at the output once the
// output device is calibrated (its 0 dBFS sine reads a known number of volts rms).
enum class LevelUnit { Dbfs, Volts };

// The one owner of the sound output and of the generator that plays on it. On: the chosen
// device opens at 48000 samples/s (44100 where it does not take that), stereo, and the
// generator rises from silence. Off: the generator falls to silence, and the device closes once
// that has been heard. Changes while on go to the generator, which fades through them; a
// change of device while on moves the playing there. A failure of the device turns the
// generator off and is told once. Off when made.
class GeneratorPlayer : private AudioOutputSource, private AudioOutputListener {
 public:
  static constexpr uint32_t kSampleRate = 48000;
  static constexpr uint32_t kFallbackSampleRate = 44100;

  explicit GeneratorPlayer(AudioOutput& output);
  ~GeneratorPlayer() override;
  GeneratorPlayer(const GeneratorPlayer&) = delete;
  GeneratorPlayer& operator=(const GeneratorPlayer&) = delete;

  AudioOutput& output() { return output_; }
  void setObserver(GeneratorPlayerObserver* observer) { observer_ = observer; }

  const GeneratorSettings& settings() const { return settings_; }
  // Takes `settings` from the next sample on; the one line that says why it cannot (nothing
  // changed then), or empty.
  std::string change(const GeneratorSettings& settings);

  // The output device, by its number in the output's list.
  int device() const { return device_; }
  void setDevice(int index);

  // Opens the device and starts the generator; false, still off, with `error` told why.
  bool turnOn(std::string& error);
  void turnOff();
  bool on() const { return on_; }
  // The rate the generator plays at while on.
  uint32_t sampleRate() const { return rate_; }

  // The volts rms the device's 0 dBFS sine reads at its output; none when not calibrated.
  std::optional<double> calibration() const { return voltsAtFullScale_; }
  void setCalibration(std::optional<double> voltsAtFullScale);
  LevelUnit unit() const { return unit_; }
  // Volts need a calibration; false, and nothing changed, without one.
  bool setUnit(LevelUnit unit);
  // The level in the present unit; volts where there is no calibration read as none.
  std::optional<double> levelInUnit() const;
  // The dBFS of a level given in the present unit; none where it names no level.
  std::optional<double> dbfsOf(double level) const;

 private:
  void render(std::span<float> samples, int channels) override;
  void outputFailed(std::string_view reason) override;
  bool openDevice(std::string& error);
  void changed();

  AudioOutput& output_;
  GeneratorPlayerObserver* observer_ = nullptr;
  GeneratorSettings settings_;
  std::optional<Generator> generator_;
  int device_ = 0;
  uint32_t rate_ = kSampleRate;
  bool on_ = false;
  std::optional<double> voltsAtFullScale_;
  LevelUnit unit_ = LevelUnit::Dbfs;
};
