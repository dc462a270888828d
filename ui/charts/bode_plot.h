#pragma once

#include <QWidget>

#include "response/response_analysis.h"

class QChart;

// A measured frequency response as a Bode plot: magnitude (dB) over phase (degrees, the latency
// taken out), both on one logarithmic frequency axis; the harmonics H2..H5 as dashed curves at
// their level in dB (the magnitude plus their dBc), where they were measured.
class BodePlot : public QWidget {
 public:
  explicit BodePlot(QWidget* parent = nullptr);

  void draw(const ResponseTable& table);

 private:
  QChart* magnitude_;
  QChart* phase_;
};
