#include <algorithm>
#include <cmath>
#include <span>

#include "counter/frequency_steps.h"

namespace {

// Frames 1..8160 of the selected channel reach the transform; bins 2..8160 are searched.
constexpr int kLastWindowedFrame = 8160;
constexpr int kFirstSearchedBin = 2;
constexpr int kLastSearchedBin = 8160;

// Hertz per bin: 2.6916 at 44100 samples/s, a quarter of it at 11025 samples/s (LF).
constexpr double kHertzPerBin = 2.6916;
constexpr double kLfBinDivisor = 4.0;

// The bin of the largest power (real part squared plus imaginary part squared) in 2..8160;
// the lowest bin wins a tie. Power does not depend on the tone's phase in the buffer, so a
// steady tone keeps its bin. `current` is returned when no bin has any power (silence).
int16_t strongestBin(std::span<const double> re, std::span<const float> im, int16_t current) {
  double strongest = 0.0;
  int16_t bin = current;
  for (int m = kFirstSearchedBin; m <= kLastSearchedBin; ++m) {
    const double imag = im[m];
    const double power = re[m] * re[m] + imag * imag;
    if (power > strongest) {
      strongest = power;
      bin = static_cast<int16_t>(m);
    }
  }
  return bin;
}

}  // namespace

void windowSamples(InstrumentState& state) {
  const int channel = state.RightChannel == 0 ? 0 : 1;
  for (int k = 1; k <= kLastWindowedFrame; ++k) {
    const double sample = state.SampleBuffer[2 * k + channel];
    const double weighted = sample * static_cast<double>(state.WindowTable[2 * k]);
    // Rounded half to even; once clipped, the result always fits.
    const double clipped = std::clamp(weighted, -32768.0, 32767.0);
    state.FftInput[k] = static_cast<int16_t>(std::nearbyint(clipped));
  }
}

void measureFftFrequency(InstrumentState& state, AudioFFT& fft) {
  windowSamples(state);
  // A transform that cannot run (never with the record's arrays) leaves the reading as it was.
  if (!fft.ComputeFFT(state.FftInput, state.SpectrumReal)) return;
  state.PeakBin = strongestBin(state.SpectrumReal, fft.FftImag(), state.PeakBin);
  const double hertz = state.PeakBin * kHertzPerBin;
  state.FreqValue = state.LowFreqMode == 0 ? hertz : hertz / kLfBinDivisor;
}
