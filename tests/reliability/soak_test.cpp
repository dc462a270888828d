// The soak, shortened: the instrument on a synthesised input for twenty thousand buffers, in
// every mode and unit, keys pressed at random yield points (scripts/soak runs a million).

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "soak/soak_run.h"
#include "support/temp_folder.h"

namespace {

std::string describe(const SoakFigures& f) {
  std::string text = std::to_string(f.faultCount) + " faults";
  for (const std::string& fault : f.faults) text += "\n  " + fault;
  text += "\nresident KiB " + std::to_string(f.rssStartKib) + " / " + std::to_string(f.rssWarmKib) +
          " / " + std::to_string(f.rssEndKib);
  text += "\nheap bytes " + std::to_string(f.heapStartBytes) + " / " +
          std::to_string(f.heapWarmBytes) + " / " + std::to_string(f.heapEndBytes);
  return text;
}

TEST(Soak, TwentyThousandBuffersKeepEveryReadoutLogAndFailureInItsForm) {
  TempFolder folder;
  SoakOptions options;
  options.buffers = 20000;
  options.seed = 7;
  options.warmupBuffers = 4000;
  options.folder = folder.path().string();

  const SoakFigures f = runSoak(options);

  EXPECT_EQ(f.buffers, 20000);
  EXPECT_EQ(f.faultCount, 0) << describe(f);
  EXPECT_FALSE(memoryGrew(f)) << describe(f);

  // The run went through every mode, unit and setting, and through the faults it makes.
  const SoakCoverage& c = f.coverage;
  const std::pair<const char*, int64_t> covered[] = {
      {"FFT", c.fft},
      {"LF", c.lowFrequency},
      {"traditional", c.traditional},
      {"Hz", c.hertz},
      {"ms", c.milliseconds},
      {"us", c.microseconds},
      {"integer", c.wholeNumber},
      {"AVE Fr", c.averaged},
      {"LOCK", c.locked},
      {"V", c.volts},
      {"mV", c.millivolts},
      {"dBV", c.dbv},
      {"pkpk", c.pkpk},
      {"RMS", c.rms},
      {"AVE", c.average},
      {"SMOOTH", c.smoothed},
      {"CAL", c.calibrated},
      {"right channel", c.rightChannel},
      {"no level", c.noLevel},
      {"device failures", f.deviceFailures},
      {"refused starts", f.refusedStarts},
      {"log lines", f.logLinesChecked},
  };
  for (const auto& [what, count] : covered) EXPECT_GT(count, 0) << what;
}

}  // namespace
