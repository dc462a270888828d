#include "ui/charts/column_peaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/instrument_state.h"

namespace {

// 2049 bins of 10.77 Hz onto 100 columns of a 10 Hz - 22.05 kHz log axis: no more than one point
// per column, each the column's strongest bin, and a lone strong bin is never lost.
TEST(ColumnPeaks, OnePointPerColumnHoldingItsStrongestBin) {
  const double binHz = 44100.0 / 4096;
  std::vector<double> level(2049, 1.0);
  level[929] = 1e6;  // 10 kHz
  level[930] = 1e3;
  auto state = std::make_unique<InstrumentState>();
  const SpectrumScale scale = spectrumScale(*state);
  QList<QPointF> points;
  columnPeaks(level, binHz, 10, 22050, 100, scale, -200, points);
  ASSERT_LE(points.size(), 100);
  EXPECT_GT(points.size(), 60);  // the low columns are narrower than a bin and stay empty
  int strong = 0;
  for (qsizetype i = 0; i < points.size(); ++i) {
    if (i > 0) {
      EXPECT_GT(points[i].x(), points[i - 1].x());
    }
    if (points[i].y() == *levelDb(1e6, scale)) {
      ++strong;
      EXPECT_DOUBLE_EQ(points[i].x(), 929 * binHz);
    }
  }
  EXPECT_EQ(strong, 1);

  std::vector<double> silent(2049, 0.0);
  columnPeaks(silent, binHz, 10, 22050, 100, scale, -200, points);
  for (const QPointF& p : points) EXPECT_EQ(p.y(), -200);
  columnPeaks(silent, binHz, 10, 22050, 0, scale, -200, points);
  EXPECT_TRUE(points.isEmpty());
}

}  // namespace
