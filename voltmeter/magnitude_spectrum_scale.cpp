#include "voltmeter/magnitude_spectrum_scale.h"

#include <cmath>
#include <numbers>

namespace {

// The voltmeter's RMS level of a sine of rms r sample units: 0.707 r / sqrt(2) / 24024 V (the
// level's pass is half silent).
constexpr double kVoltsPerRmsUnit = 0.707 / std::numbers::sqrt2 / 24024.0;
// The rms of a full-scale sine, 0 dBFS.
constexpr double kFullScaleRms = 32768 / std::numbers::sqrt2;

std::optional<double> calibration(const InstrumentState& state) {
  if (state.CalOn != 1) return 1.0;
  if (!(state.CalReference > 0) || !std::isfinite(state.CalReference)) return std::nullopt;
  return state.CalReference;
}

}  // namespace

SpectrumScale spectrumScale(const InstrumentState& state) {
  SpectrumScale scale;
  const auto reference = calibration(state);
  scale.calibrated = state.CalOn == 1 && reference.has_value();
  if (scale.calibrated) {
    scale.voltsPerUnit = kVoltsPerRmsUnit / *reference;
    scale.dbOffset = 20 * std::log10(scale.voltsPerUnit);
  } else {
    scale.voltsPerUnit = kVoltsPerRmsUnit;
    scale.dbOffset = -20 * std::log10(kFullScaleRms);
  }
  return scale;
}

std::optional<double> levelDb(double rmsSquared, const SpectrumScale& scale) {
  if (!(rmsSquared > 0) || !std::isfinite(rmsSquared)) return std::nullopt;
  return 10 * std::log10(rmsSquared) + scale.dbOffset;
}

std::optional<double> levelVolts(double rms, const InstrumentState& state) {
  const auto reference = calibration(state);
  if (!reference) return std::nullopt;
  return rms * kVoltsPerRmsUnit / *reference;
}
