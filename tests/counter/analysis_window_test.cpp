#include "counter/analysis_window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Entries that show the window's two quirks: both coefficients are 0.54 (the top is 1.08) and
// its turn is 3.14159 + 3.14159, a little short of 2 pi (the quarter lies just below 0.54 and
// the last entry is not 0).
TEST(AnalysisWindowTest, EntriesAtTheEndsTheQuarterAndTheTop) {
  auto state = std::make_unique<InstrumentState>();
  BuildWindowTable(*state);
  const float* w = state->WindowTable;
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_EQ(w[8192], 1.08f);
  EXPECT_LT(w[4096], 0.54f);
  EXPECT_GT(w[4096], 0.53999f);
  struct Case {
    int entry;
    double value;
    double tolerance;
  };
  const Case cases[] = {
      {16384, 7.6e-12, 0.05e-12}, {1, 3.97e-8, 0.005e-8}, {2, 1.588e-7, 0.001e-7}};
  for (const Case& c : cases) EXPECT_NEAR(w[c.entry], c.value, c.tolerance) << c.entry;
}

TEST(AnalysisWindowTest, LeavesEntryZeroAsItWas) {
  auto state = std::make_unique<InstrumentState>();
  state->WindowTable[0] = -1.0f;
  BuildWindowTable(*state);
  EXPECT_EQ(state->WindowTable[0], -1.0f);
}

}  // namespace
