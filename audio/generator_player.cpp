#include "audio/generator_player.h"

#include <cmath>

namespace {

// Time past the generator's fade before a device that is turned off closes, in milliseconds.
constexpr int kFadeMs = static_cast<int>(Generator::kFadeSeconds * 1000) + 5;

}  // namespace

GeneratorPlayer::GeneratorPlayer(AudioOutput& output) : output_(output) {}

GeneratorPlayer::~GeneratorPlayer() {
  output_.close();
  output_.setListener(nullptr);
}

std::string GeneratorPlayer::change(const GeneratorSettings& settings) {
  std::string problem = generatorProblem(settings, rate_);
  if (!problem.empty()) return problem;
  settings_ = settings;
  if (generator_) generator_->change(settings_);
  changed();
  return {};
}

void GeneratorPlayer::setDevice(int index) {
  if (index == device_) return;
  device_ = index;
  output_.close();
  if (on_) {
    // The generator starts again from silence on the new device.
    on_ = false;
    std::string error;
    if (!turnOn(error) && observer_ != nullptr) observer_->generatorFailed(error);
  }
  changed();
}

bool GeneratorPlayer::turnOn(std::string& error) {
  if (on_) return true;
  if (output_.playing()) {
    // Still fading out from the last turn off: play on.
    output_.closeLater(-1);
  } else if (!openDevice(error)) {
    return false;
  }
  generator_->change(settings_);
  generator_->start();
  on_ = true;
  changed();
  return true;
}

bool GeneratorPlayer::openDevice(std::string& error) {
  const int count = output_.deviceCount();
  if (device_ < 0 || device_ >= count) {
    error = "no output device " + std::to_string(device_) + " (there are " + std::to_string(count) +
            ")";
    return false;
  }
  output_.setListener(this);
  for (const uint32_t rate : {kSampleRate, kFallbackSampleRate}) {
    // The generator's settings must hold at the rate it plays at.
    if (!generatorProblem(settings_, rate).empty()) continue;
    generator_.emplace(rate);
    for (const int channels : {2, 1}) {
      if (!output_.open(device_, rate, channels, *this)) continue;
      rate_ = rate;
      return true;
    }
  }
  generator_.reset();
  output_.setListener(nullptr);
  error = "output device " + std::to_string(device_) + " did not open";
  return false;
}

void GeneratorPlayer::turnOff() {
  if (!on_) return;
  on_ = false;
  generator_->stop();
  output_.closeLater(kFadeMs);
  changed();
}

void GeneratorPlayer::setCalibration(std::optional<double> voltsAtFullScale) {
  if (voltsAtFullScale && !(*voltsAtFullScale > 0 && std::isfinite(*voltsAtFullScale))) {
    voltsAtFullScale.reset();
  }
  voltsAtFullScale_ = voltsAtFullScale;
  if (!voltsAtFullScale_) unit_ = LevelUnit::Dbfs;
  changed();
}

bool GeneratorPlayer::setUnit(LevelUnit unit) {
  if (unit == LevelUnit::Volts && !voltsAtFullScale_) return false;
  unit_ = unit;
  changed();
  return true;
}

std::optional<double> GeneratorPlayer::levelInUnit() const {
  if (unit_ == LevelUnit::Dbfs) return settings_.levelDbfs;
  if (!voltsAtFullScale_) return std::nullopt;
  return *voltsAtFullScale_ * std::pow(10.0, settings_.levelDbfs / 20);
}

std::optional<double> GeneratorPlayer::dbfsOf(double level) const {
  if (!std::isfinite(level)) return std::nullopt;
  if (unit_ == LevelUnit::Dbfs) return level;
  if (!voltsAtFullScale_ || !(level > 0)) return std::nullopt;
  return 20 * std::log10(level / *voltsAtFullScale_);
}

// The device's pull: the generator's frames, silence once it is gone.
void GeneratorPlayer::render(std::span<float> samples, int channels) {
  if (generator_) {
    generator_->render(samples, channels);
  } else {
    std::fill(samples.begin(), samples.end(), 0.0f);
  }
}

void GeneratorPlayer::outputFailed(std::string_view reason) {
  output_.close();
  output_.setListener(nullptr);
  const bool wasOn = on_;
  on_ = false;
  if (!wasOn) return;
  if (observer_ != nullptr) observer_->generatorFailed(reason);
  changed();
}

void GeneratorPlayer::changed() {
  if (observer_ != nullptr) observer_->generatorChanged();
}
