#include "voltmeter/distortion_figures.h"

#include <cstdio>

#include "core/readout_pattern.h"
#include "voltmeter/magnitude_spectrum_scale.h"

namespace {

// Decimals of each figure: hertz to the hundredth, volts to 0.1 mV, percent to 0.0001, dB to
// the hundredth.
constexpr std::array<int, kDistortionFigureCount> kDecimals = {2, 4, 4, 2, 4, 2, 2};

}  // namespace

DistortionFigures distortionFigures(const DistortionReading& r, const InstrumentState& state) {
  if (!r.valid) return {};
  return {r.fundamentalHz,
          levelVolts(r.fundamentalRms, state),
          ratioPercent(r.thd),
          ratioDb(r.thd),
          ratioPercent(r.thdn),
          ratioDb(r.thdn),
          r.sinadDb};
}

std::string distortionFigureText(const DistortionFigures& figures, int index) {
  const auto& value = figures.at(static_cast<std::size_t>(index));
  if (!value) return std::string(kNoReadingText);
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", kDecimals.at(static_cast<std::size_t>(index)), *value);
  return text;
}

std::string distortionSummaryText(const DistortionFigures& f) {
  const auto t = [&f](int i) { return distortionFigureText(f, i); };
  return "Fundamental  " + t(0) + " Hz\n" + "Level        " + t(1) + " V\n" + "THD          " +
         t(2) + " %  " + t(3) + " dB\n" + "THD+N        " + t(4) + " %  " + t(5) + " dB\n" +
         "SINAD        " + t(6) + " dB";
}
