#include "ui/charts/column_peaks.h"

#include <algorithm>
#include <cmath>

void columnPeaks(std::span<const double> level, double binHz, double lowHz, double highHz,
                 int columns, const SpectrumScale& scale, double floorDb, QList<QPointF>& points) {
  points.clear();
  if (columns < 1 || !(binHz > 0) || !(lowHz > 0) || !(highHz > lowHz)) return;
  const double logLow = std::log(lowHz);
  const double perColumn = (std::log(highHz) - logLow) / columns;
  int column = -1;
  double peak = 0;
  double peakHz = 0;
  const auto addPoint = [&] {
    if (column >= 0) points.append({peakHz, levelDb(peak, scale).value_or(floorDb)});
  };
  for (std::size_t k = 1; k < level.size(); ++k) {
    const double hz = static_cast<double>(k) * binHz;
    if (hz < lowHz || hz > highHz) continue;
    const int c = std::min(columns - 1, static_cast<int>((std::log(hz) - logLow) / perColumn));
    if (c != column) {
      addPoint();
      column = c;
      peak = level[k];
      peakHz = hz;
    } else if (level[k] > peak) {
      peak = level[k];
      peakHz = hz;
    }
  }
  addPoint();
}
