// The fuzz targets of fuzz/ run over every committed input: the seeds each target starts from
// and the inputs that once found a fault, so that a fault mended stays mended without clang or
// a fuzzing run.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "support/temp_folder.h"

namespace {

struct FuzzTarget {
  const char* name;
  void (*run)(FuzzInput);
};

void PrintTo(const FuzzTarget& target, std::ostream* out) {
  *out << target.name;
}

constexpr FuzzTarget kTargets[] = {
    {"settings_file", fuzzSettingsFile},
    {"number_rules", fuzzNumberRules},
    {"sound_file", fuzzSoundFile},
    {"added_settings_file", fuzzAddedSettingsFile},
    {"high_resolution", fuzzHighResolution},
    {"scpi", fuzzScpi},
    {"generator_signal", fuzzGeneratorSignal},
};

const std::filesystem::path kFuzzFolder = std::filesystem::path(TAVIK_SOURCE_DIR) / "fuzz";

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {
 protected:
  // Runs every file of fuzz/<kind>/<target>/ through the target; returns how many there were.
  int replay(const std::string& kind) {
    const std::filesystem::path folder = kFuzzFolder / kind / GetParam().name;
    int inputs = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = readFileBytes(entry.path().string());
      const std::vector<uint8_t> input(bytes.begin(), bytes.end());
      try {
        GetParam().run(input);
      } catch (const FuzzFault& fault) {
        ADD_FAILURE() << entry.path().string() << ": " << fault.what();
      }
      ++inputs;
    }
    return inputs;
  }
};

TEST_P(FuzzReplay, EverySeedAndRegressionInputPassesTheTargetsChecks) {
  EXPECT_GT(replay("corpus"), 0) << "no seed inputs for " << GetParam().name;
  replay("regressions");
}

TEST_P(FuzzReplay, TheEmptyInputPassesTheTargetsChecks) {
  EXPECT_NO_THROW(GetParam().run(FuzzInput()));
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
