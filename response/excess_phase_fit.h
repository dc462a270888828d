#pragma once

#include <complex>
#include <cstdint>
#include <span>

// The part of a measured response's phase that its magnitude does not explain: the phase less
// the minimum phase of the same magnitude (found through the cepstrum). For a device whose own
// response is minimum phase, as filters, amplifiers and cables are, what remains is the pure
// delay between stimulus and recording and, when the recording's clock runs (1 + e) times the
// sweep's, the drift that clock gives an exponential sweep: frequency f arrives late by
// e * L * ln(f / f0), a phase of -2 pi f e L ln(f / f0). Both are fitted by least squares over
// the band, with a constant and a term in 1/f that take up what the magnitude outside the
// swept band leaves unknown.
struct ExcessPhaseInput {
  std::span<const std::complex<double>> response;  // bins of a transform of `size` points
  std::size_t size = 0;
  double sampleRate = 0;
  int64_t peak = 0;      // the impulse response's peak, in samples: a first guess of the delay
  double flatLowHz = 0;  // the magnitude is known between these ...
  double flatHighHz = 0;
  double bandHighHz = 0;  // ... above the band only while it falls as no converter's does
  double fitLowHz = 0;    // ... and the phase fitted between these
  double fitHighHz = 0;
  double rateSeconds = 0;  // the sweep's L and start: the clock's drift; 0 fits no clock
  double startHz = 0;
};

struct ExcessPhase {
  double delaySeconds = 0;  // the pure delay
  double clockOffset = 0;   // the recording's clock over the sweep's, less 1
};

ExcessPhase fitExcessPhase(const ExcessPhaseInput& input);
