#include "generator/generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// The odd harmonics of `hertz` below half the rate.
int oddHarmonicsBelowNyquist(double hertz, double sampleRate) {
  if (!(hertz > 0)) return 0;
  const double below = std::ceil(sampleRate / 2 / hertz) - 1;  // the highest n with n f < fs/2
  return static_cast<int>(std::min((below + 1) / 2, 1e7));
}

// The band-limited square's sum of sin(n t) / n over its `count` odd harmonics at its peak, the
// first after the rising edge, at t = pi / (2 count).
double squarePeak(int count) {
  const double t = std::numbers::pi / (2 * count);
  double sum = 0;
  for (int k = 0; k < count; ++k) sum += std::sin((2 * k + 1) * t) / (2 * k + 1);
  return sum;
}

// The band-limited triangle's sum of (-1)^k sin(n t) / n^2 at its peak, t = pi / 2.
double trianglePeak(int count) {
  double sum = 0;
  for (int k = count - 1; k >= 0; --k) sum += 1.0 / ((2.0 * k + 1) * (2.0 * k + 1));
  return sum;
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
      if (settings.waveform != Waveform::Sine &&
          oddHarmonicsBelowNyquist(settings.frequencyHz, sampleRate) >
              Generator::mostHarmonics(sampleRate)) {
        char text[96];
        std::snprintf(
            text, sizeof text, "a square or triangle of at least %.2f Hz at this rate",
            std::ceil(sampleRate / (4.0 * Generator::mostHarmonics(sampleRate)) * 100) / 100);
        return text;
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

int Generator::mostHarmonics(double sampleRate) {
  constexpr double kMostPerSecond = kMostHarmonics * 48000.0;
  if (!(sampleRate > 48000)) return kMostHarmonics;
  return std::max(1, static_cast<int>(kMostPerSecond / sampleRate));
}

Generator::Generator(double sampleRate)
    : sampleRate_(sampleRate),
      fadeSamples_(std::max(1, static_cast<int>(std::lround(kFadeSeconds * sampleRate)))),
      pink_(sampleRate) {
  applyWanted();
}

void Generator::change(const GeneratorSettings& settings) {
  const bool onlyLevel = settings.waveform == playing_.waveform &&
                         settings.frequencyHz == playing_.frequencyHz &&
                         settings.channels == playing_.channels && settings.seed == playing_.seed;
  wanted_ = settings;
  // A level glides only between two signals that can both be made; from or to one that cannot,
  // the generator falls silent and starts again.
  const bool glides = onlyLevel && !pending_ && generatorProblem(playing_, sampleRate_).empty() &&
                      generatorProblem(settings, sampleRate_).empty();
  if (glides) {
    playing_.levelDbfs = settings.levelDbfs;
    amplitudeTarget_ = amplitudeOf(settings.levelDbfs);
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

void Generator::startAtOnce() {
  if (pending_) applyWanted();
  running_ = true;
  fadePosition_ = fadeSamples_;
  amplitude_ = amplitudeTarget_;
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
  phaseStep_ = upperPhaseStep_ = 0;
  harmonics_ = 0;
  noise_.reseed(playing_.seed);
  pink_.reset();
  if (!makeable) return;
  switch (playing_.waveform) {
    case Waveform::Sine:
      phaseStep_ = phaseStepOf(playing_.frequencyHz, sampleRate_);
      break;
    case Waveform::Square:
    case Waveform::Triangle:
      phaseStep_ = phaseStepOf(playing_.frequencyHz, sampleRate_);
      harmonics_ =
          std::min(oddHarmonicsBelowNyquist(playing_.frequencyHz, sampleRate_), kMostHarmonics);
      fillHarmonicAmplitudes();
      break;
    case Waveform::TwoToneSmpte:
      phaseStep_ = phaseStepOf(kSmpteLowHz, sampleRate_);
      upperPhaseStep_ = phaseStepOf(kSmpteHighHz, sampleRate_);
      lowerWeight_ = 0.8;
      upperWeight_ = 0.2;
      break;
    case Waveform::TwoToneCcif:
      phaseStep_ = phaseStepOf(kCcifLowHz, sampleRate_);
      upperPhaseStep_ = phaseStepOf(kCcifHighHz, sampleRate_);
      lowerWeight_ = upperWeight_ = 0.5;
      break;
    case Waveform::WhiteNoise:
    case Waveform::PinkNoise:
      break;
  }
}

// The square's 1/n and the triangle's (-1)^k / n^2 for n = 2k + 1, scaled so that the sum
// peaks at 1.
void Generator::fillHarmonicAmplitudes() {
  const bool square = playing_.waveform == Waveform::Square;
  const double scale = 1 / (square ? squarePeak(harmonics_) : trianglePeak(harmonics_));
  for (size_t k = 0; k < static_cast<size_t>(harmonics_); ++k) {
    const double n = 2.0 * static_cast<double>(k) + 1;
    harmonicAmplitudes_[k] = square ? scale / n : (k % 2 == 0 ? scale : -scale) / (n * n);
  }
}

// The square's or triangle's sum over its odd harmonics n = 2k + 1 below the band's top, each
// sin(n t) taken from the one four harmonics below by turning it through 4t (a complex product:
// its error grows with n, not with time), in two interleaved chains so that neither waits on
// the other.
double Generator::harmonicSum() const {
  const double t = 2 * std::numbers::pi * cycleOf(phase_);
  const double turnRe = std::cos(4 * t);
  const double turnIm = std::sin(4 * t);
  double re1 = std::cos(t);
  double im1 = std::sin(t);
  double re3 = std::cos(3 * t);
  double im3 = std::sin(3 * t);
  double sum1 = 0;
  double sum3 = 0;
  const auto count = static_cast<size_t>(harmonics_);
  size_t k = 0;
  for (; k + 1 < count; k += 2) {
    sum1 += harmonicAmplitudes_[k] * im1;
    sum3 += harmonicAmplitudes_[k + 1] * im3;
    const double nextRe1 = re1 * turnRe - im1 * turnIm;
    im1 = re1 * turnIm + im1 * turnRe;
    re1 = nextRe1;
    const double nextRe3 = re3 * turnRe - im3 * turnIm;
    im3 = re3 * turnIm + im3 * turnRe;
    re3 = nextRe3;
  }
  if (k < count) sum1 += harmonicAmplitudes_[k] * im1;
  return sum1 + sum3;
}

double Generator::nextSample() {
  double value = 0;
  switch (playing_.waveform) {
    case Waveform::Sine:
      value = std::sin(2 * std::numbers::pi * cycleOf(phase_));
      break;
    case Waveform::Square:
    case Waveform::Triangle:
      value = harmonicSum();
      break;
    case Waveform::TwoToneSmpte:
    case Waveform::TwoToneCcif:
      value = lowerWeight_ * std::sin(2 * std::numbers::pi * cycleOf(phase_)) +
              upperWeight_ * std::sin(2 * std::numbers::pi * cycleOf(upperPhase_));
      break;
    case Waveform::WhiteNoise:
      value = noise_.gaussian() * std::numbers::sqrt2 / 2;
      break;
    case Waveform::PinkNoise:
      value = pink_.process(noise_.gaussian()) * pink_.unitPowerGain() * std::numbers::sqrt2 / 2;
      break;
  }
  phase_ += phaseStep_;
  upperPhase_ += upperPhaseStep_;
  return value;
}

void Generator::render(std::span<float> interleaved, int channels) {
  std::fill(interleaved.begin(), interleaved.end(), 0.0f);  // a part frame too stays silent
  if (channels < 1) return;
  const size_t frames = interleaved.size() / static_cast<size_t>(channels);
  for (size_t frame = 0; frame < frames; ++frame) {
    const bool rising = running_ && !pending_;
    if (rising && fadePosition_ < fadeSamples_) ++fadePosition_;
    if (!rising && fadePosition_ > 0) --fadePosition_;
    if (fadePosition_ == 0 && pending_) applyWanted();
    float* out = interleaved.data() + frame * static_cast<size_t>(channels);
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
