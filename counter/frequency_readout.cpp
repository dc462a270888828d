#include <optional>
#include <string_view>

#include "core/readout_pattern.h"
#include "counter/frequency_steps.h"

namespace {

// The period is given in microseconds from 1000 Hz on, in milliseconds below.
constexpr double kMicrosecondsFrom = 1000.0;

struct Readout {
  std::optional<ReadoutText> text;  // empty: no numeric reading
  std::string_view unit;
};

Readout frequencyReadout(double hertz, bool wholeNumber) {
  return {formatReadout(hertz, wholeNumber ? ReadoutPattern::Whole : ReadoutPattern::OneDecimal),
          "Hz"};
}

// The unit follows this cycle's reading, also when the shown value is the average. A period of
// no frequency has no value.
Readout periodReadout(double hertz, double reading, bool wholeNumber) {
  const bool micro = reading >= kMicrosecondsFrom;
  const std::string_view unit = micro ? "us" : "ms";
  if (!(hertz > 0)) return {std::nullopt, unit};
  const double period = (micro ? 1000000.0 : 1000.0) / hertz;
  return {formatReadout(period, wholeNumber ? ReadoutPattern::Whole : ReadoutPattern::TwoDecimals),
          unit};
}

}  // namespace

void composeFrequencyReadout(InstrumentState& state, WindowServices& panel) {
  const double shown = state.AveFreqOn == 1 ? state.FreqAverage : state.FreqValue;
  const bool wholeNumber = state.IntegerReadout != 0;
  const bool period = state.PeriodMode != 0;
  const Readout readout = period ? periodReadout(shown, state.FreqValue, wholeNumber)
                                 : frequencyReadout(shown, wholeNumber);
  panel.setText(kFrequencyUnit, readout.unit);
  if (!readout.text) {
    state.FreqText.assign(kNoReadingText);
    return;
  }
  ReadoutText text = *readout.text;
  // Fractional readouts never end in a bare point: frequencies show one decimal ('70.' gives
  // '70.0'), periods two ('2.' gives '2.00').
  if (!wholeNumber) completeWithZeros(text, state.PeriodMode == 1 ? 2 : 1);
  state.FreqText.assign(text.view());
}
