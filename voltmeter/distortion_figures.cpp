/*
 * Turns a DistortionReading into ten optional figures and formats them as text. distortionFigures
 * converts the ratios to percent and dB and the level through the instrument state.
 * distortionFigureText prints one figure with its fixed decimals, and distortionSummaryText joins
 * those texts into the spectrum window's lines.
 */
#include "voltmeter/distortion_figures.h"

#include <cstdio>

#include "core/readout_pattern.h"
#include "voltmeter/magnitude_spectrum_scale.h"

namespace {

// Decimals of each figure: hertz to the hundredth, volts to 0.1 mV, percent to 0.0001, dB to
// the hundredth.
constexpr std::array<int, kDistortionFigureCount> kDecimals = {2, 4, 4, 2, 4, 2, 2, 2, 2, 2};

}  // namespace

DistortionFigures distortionFigures(const DistortionReading& r, const InstrumentState& state) {
  // An invalid reading leaves every figure empty, so each one prints as the no-reading text.
  if (!r.valid) return {};
  return {r.fundamentalHz,
          levelVolts(r.fundamentalRms, state),
          ratioPercent(r.thd),
          ratioDb(r.thd),
          ratioPercent(r.thdn),
          ratioDb(r.thdn),
          r.sinadDb,
          ratioDb(r.thdUpperBound),
          ratioDb(r.thdnA),
          r.sinadADb};
}

std::string distortionFigureText(const DistortionFigures& figures, int index) {
  const auto& value = figures.at(static_cast<std::size_t>(index));
  if (!value) return std::string(kNoReadingText);
  char text[48];
  // The index must lie in 0..9; the at() calls throw otherwise.
  std::snprintf(text, sizeof text, "%.*f", kDecimals.at(static_cast<std::size_t>(index)), *value);
  return text;
}

std::string distortionSummaryText(const DistortionFigures& f, int lastHarmonic) {
  const auto t = [&f](int i) { return distortionFigureText(f, i); };
  std::string thd = t(kThdPercent) + " %  " + t(kThdDb) + " dB";
  // Where a bound exists, the THD percent and dB figures are empty, so the line shows only the
  // bound.
  if (f[kThdUpperBoundDb]) thd = "< " + t(kThdUpperBoundDb) + " dB";
  char caption[32];
  // %-3d pads the order to three columns so the text after the caption lines up, e.g. "THD H2-H10
  // ".
  std::snprintf(caption, sizeof caption, "THD H2-H%-3d  ", lastHarmonic);
  return "Fundamental  " + t(kFundamentalHz) + " Hz\n" + "Level        " + t(kFundamentalV) +
         " V\n" + caption + thd + "\n" + "THD+N        " + t(kThdnPercent) + " %  " + t(kThdnDb) +
         " dB\n" + "THD+N (A)    " + t(kThdnADb) + " dB\n" + "SINAD        " + t(kSinadDb) +
         " dB  (A) " + t(kSinadADb) + " dB";
}
