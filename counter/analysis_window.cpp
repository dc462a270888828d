#include "counter/analysis_window.h"

#include <cmath>

void BuildWindowTable(InstrumentState& state) {
  // One period of the window spans the transform's 16384 points; the angle constant is
  // 3.14159 + 3.14159, not a full-precision 2 pi.
  constexpr int kPoints = 16384;
  constexpr double kTurn = 3.14159 + 3.14159;
  static_assert(kWindowTableSize == kPoints + 1, "WindowTable holds entries 0..16384");
  for (int i = 1; i <= kPoints; ++i) {
    const double angle = kTurn * i / kPoints;
    state.WindowTable[i] = static_cast<float>(0.54 - 0.54 * std::cos(angle));
  }
}
