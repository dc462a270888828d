#include "app/measure/timebase_calibration.h"

#include "app/measure/measure_options.h"
#include "counter/timebase_correction.h"

int reportClockError(const HighResolutionCounter& counter, double trueHertz, std::FILE* out,
                     std::FILE* err) {
  const auto measured = counter.uncorrectedHertz();
  if (!measured) {
    std::fprintf(err,
                 "qx7150-measure: no steady tone in the input: the clock error cannot be "
                 "measured\n");
    return kExitUnreadable;
  }
  const auto ppm = clockErrorPpm(*measured, trueHertz);
  if (!ppm) {
    std::fprintf(err,
                 "qx7150-measure: the input reads %.6f Hz, more than %.0f ppm from %.6f Hz: "
                 "not a reference of that frequency\n",
                 *measured, kLargestClockErrorPpm, trueHertz);
    return kExitUnreadable;
  }
  std::fprintf(out, "clock error %+.2f ppm\n", *ppm);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "qx7150-measure: the clock error could not be written\n");
    return kExitUnreadable;
  }
  return kExitMeasured;
}
