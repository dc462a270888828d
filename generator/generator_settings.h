#pragma once

#include <array>
#include <cstdint>

// The signals the generator makes.
enum class Waveform { Sine, Square, Triangle, WhiteNoise, PinkNoise, TwoToneSmpte, TwoToneCcif };

// Where the signal goes: the left output, the right, both alike, or both with the right upside
// down (a balanced drive from two single-ended outputs).
enum class OutputChannels { Left, Right, Both, RightInverted };

// Both choices in the order the generator's window lists them and tavik-counter.conf numbers them.
inline constexpr std::array<Waveform, 7> kGeneratorWaveforms = {
    Waveform::Sine,      Waveform::Square,       Waveform::Triangle,   Waveform::WhiteNoise,
    Waveform::PinkNoise, Waveform::TwoToneSmpte, Waveform::TwoToneCcif};
inline constexpr std::array<OutputChannels, 4> kGeneratorChannelChoices = {
    OutputChannels::Left, OutputChannels::Right, OutputChannels::Both,
    OutputChannels::RightInverted};

// Where `value` stands among `values` (0 when it is not there).
template <typename Value, std::size_t N>
int choiceIndex(const std::array<Value, N>& values, Value value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (values[i] == value) return static_cast<int>(i);
  }
  return 0;
}

// What the operator sets of the generator. The level is in dBFS as AES17 has it, a full-scale
// sine being 0 dBFS: for the periodic signals and the two-tones it sets the peak (a sine's peak
// at 0 dBFS is full scale; a square's or triangle's band-limited wave, ripples included, and the
// two-tones' sum peak there too), for the noises the rms (an rms of a full-scale sine's at
// 0 dBFS). Volts, where the output is calibrated, are the caller's through its calibration.
// The frequency is the sine's, the square's and the triangle's; the noises and two-tones have
// their own. The seed makes the noises reproducible.
struct GeneratorSettings {
  Waveform waveform = Waveform::Sine;
  double frequencyHz = 1000;
  double levelDbfs = -20;
  OutputChannels channels = OutputChannels::Both;
  uint32_t seed = 1;
};

// The tones of the two-tone signals: SMPTE (60 Hz and 7 kHz, 4:1) and CCIF (19 kHz and 20 kHz,
// 1:1).
inline constexpr double kSmpteLowHz = 60;
inline constexpr double kSmpteHighHz = 7000;
inline constexpr double kCcifLowHz = 19000;
inline constexpr double kCcifHighHz = 20000;

// The levels the generator accepts.
inline constexpr double kLowestLevelDbfs = -200;
inline constexpr double kHighestLevelDbfs = 0;
