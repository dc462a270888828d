#pragma once

#include <string>
#include <vector>

// Round numbers for the ticks of a plot's axes: a linear axis gets steps of 1, 2 or 5 times a
// power of ten ("999.98, 999.99, 1000.00"), a logarithmic frequency axis the 1-2-5 values of
// each decade ("20, 50, 100, 200, 500, 1k").

// The ticks of a linear axis from `low` to `high`: the first tick, the step between ticks, how
// many lie in the range and the decimals their labels need. The step is the smallest 1-2-5
// step that puts at most `most` ticks (at least 2) in the range. No ticks (count 0) for a range
// that is empty, reversed or not finite.
struct LinearTicks {
  double first = 0;
  double step = 0;
  int count = 0;
  int decimals = 0;
};
LinearTicks linearTicks(double low, double high, int most);

// The labels of those ticks, e.g. "999.98", "999.99", "1000.00"; a tick at zero is "0" with
// the decimals ("0.00"), never "-0.00".
std::vector<std::string> linearTickLabels(const LinearTicks& ticks);

// The 1-2-5 values of each decade from `lowHz` to `highHz` (both positive), e.g. 20, 50, 100,
// 200, 500, 1000, 2000, 5000, 10000, 20000 for 20 Hz to 20 kHz.
std::vector<double> logFrequencyTicks(double lowHz, double highHz);

// A frequency tick's label: "20", "500", "1k", "2k", "20k", "100k".
std::string frequencyTickLabel(double hertz);
