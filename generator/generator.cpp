#include "generator/generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double amplitudeOf(double levelDbfs) {
  return std::pow(10.0, levelDbfs / 20);
}

// The phase as a fraction of a cycle, 0 .. 1, from its 53 highest bits.
double cycleOf(uint64_t phase) {
  return std::ldexp(static_cast<double>(phase >> 11), -53);
}

// The fade's gain at `position` of `length` samples: a raised cosine, 0 .. 1.
double fadeGain(int position, int length) {
  return 0.5 - 0.5 * std::cos(std::numbers::pi * position / length);
}

}  // namespace

uint64_t phaseStepOf(double hertz, double sampleRate) {
  if (!(hertz > 0) || !(sampleRate > 0) || !(hertz < sampleRate / 2)) return 0;
  const long double step =
      std::ldexp(static_cast<long double>(hertz) / static_cast<long double>(sampleRate), 64);
  return static_cast<uint64_t>(std::llround(step));
}

std::string generatorProblem(const GeneratorSettings& settings, double sampleRate) {
  if (!(settings.levelDbfs >= kLowestLevelDbfs && settings.levelDbfs <= kHighestLevelDbfs)) {
    return "a level from -200 to 0 dBFS";
  }
  const double nyquist = sampleRate / 2;
  switch (settings.waveform) {
    case Waveform::Sine:
    case Waveform::Square:
    case Waveform::Triangle:
      if (!(settings.frequencyHz > 0) || !(settings.frequencyHz < nyquist)) {
        return "a frequency above 0 Hz and below half the sample rate";
      }
      return {};
    case Waveform::TwoToneSmpte:
      if (!(kSmpteHighHz < nyquist)) return "the SMPTE two-tone's 7 kHz needs a rate above 14 kHz";
      return {};
    case Waveform::TwoToneCcif:
      if (!(kCcifHighHz < nyquist)) return "the CCIF two-tone's 20 kHz needs a rate above 40 kHz";
      return {};
    case Waveform::WhiteNoise:
    case Waveform::PinkNoise:
      return {};
  }
  return {};
}

Generator::Generator(double sampleRate)
    : sampleRate_(sampleRate),
      fadeSamples_(std::max(1, static_cast<int>(std::lround(kFadeSeconds * sampleRate)))) {
  applyWanted();
}

void Generator::change(const GeneratorSettings& settings) {
  const bool onlyLevel = settings.waveform == playing_.waveform &&
                         settings.frequencyHz == playing_.frequencyHz &&
                         settings.channels == playing_.channels && settings.seed == playing_.seed;
  wanted_ = settings;
  if (onlyLevel && !pending_) {
    playing_.levelDbfs = settings.levelDbfs;
    amplitudeTarget_ =
        generatorProblem(settings, sampleRate_).empty() ? amplitudeOf(settings.levelDbfs) : 0;
    amplitudeStep_ = (amplitudeTarget_ - amplitude_) / fadeSamples_;
    if (fadePosition_ == 0) amplitude_ = amplitudeTarget_;
    return;
  }
  pending_ = true;
  if (fadePosition_ == 0) applyWanted();
}

void Generator::start() {
  running_ = true;
}

void Generator::stop() {
  running_ = false;
}

bool Generator::sounding() const {
  return running_ || fadePosition_ > 0;
}

void Generator::applyWanted() {
  playing_ = wanted_;
  pending_ = false;
  const bool makeable = generatorProblem(playing_, sampleRate_).empty();
  amplitude_ = amplitudeTarget_ = makeable ? amplitudeOf(playing_.levelDbfs) : 0;
  amplitudeStep_ = 0;
  phaseStep_ = makeable ? phaseStepOf(playing_.frequencyHz, sampleRate_) : 0;
}

double Generator::nextSample() {
  double value = 0;
  switch (playing_.waveform) {
    case Waveform::Sine:
      value = std::sin(2 * std::numbers::pi * cycleOf(phase_));
      break;
    default:
      break;
  }
  phase_ += phaseStep_;
  return value;
}

void Generator::render(std::span<float> interleaved, int channels) {
  if (channels < 1) return;
  const size_t frames = interleaved.size() / static_cast<size_t>(channels);
  for (size_t frame = 0; frame < frames; ++frame) {
    const bool rising = running_ && !pending_;
    if (rising && fadePosition_ < fadeSamples_) ++fadePosition_;
    if (!rising && fadePosition_ > 0) --fadePosition_;
    if (fadePosition_ == 0 && pending_) applyWanted();
    float* out = interleaved.data() + frame * static_cast<size_t>(channels);
    std::fill(out, out + channels, 0.0f);
    if (fadePosition_ == 0) continue;
    if (amplitude_ != amplitudeTarget_) {
      amplitude_ += amplitudeStep_;
      if ((amplitudeStep_ > 0) == (amplitude_ > amplitudeTarget_)) amplitude_ = amplitudeTarget_;
    }
    const auto sample =
        static_cast<float>(amplitude_ * fadeGain(fadePosition_, fadeSamples_) * nextSample());
    if (channels == 1) {
      out[0] = sample;
      continue;
    }
    switch (playing_.channels) {
      case OutputChannels::Left:
        out[0] = sample;
        break;
      case OutputChannels::Right:
        out[1] = sample;
        break;
      case OutputChannels::Both:
        out[0] = out[1] = sample;
        break;
      case OutputChannels::RightInverted:
        out[0] = sample;
        out[1] = -sample;
        break;
    }
  }
}
