#include "ui/charts/bode_plot.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPen>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kLowestDb = -150;  // harmonics below this lie on the axis's floor

QLogValueAxis* frequencyAxis(double low, double high) {
  auto* axis = new QLogValueAxis;
  axis->setBase(10);
  axis->setLabelFormat(QStringLiteral("%g"));
  axis->setMinorTickCount(8);
  axis->setRange(low, high);
  axis->setTitleText(QStringLiteral("Hz"));
  return axis;
}

QValueAxis* valueAxis(const QString& title, double low, double high, int ticks) {
  auto* axis = new QValueAxis;
  axis->setRange(low, high);
  axis->setTickCount(ticks);
  axis->setLabelFormat(QStringLiteral("%g"));
  axis->setTitleText(title);
  return axis;
}

QLineSeries* curve(QChart* chart, const QString& name, const QColor& color, Qt::PenStyle style) {
  auto* series = new QLineSeries;
  series->setName(name);
  QPen pen(color);
  pen.setWidthF(style == Qt::SolidLine ? 2 : 1.3);
  pen.setStyle(style);
  series->setPen(pen);
  chart->addSeries(series);
  return series;
}

QChartView* viewOf(QChart* chart) {
  auto* view = new QChartView(chart);
  view->setRenderHint(QPainter::Antialiasing, true);
  return view;
}

}  // namespace

BodePlot::BodePlot(QWidget* parent) : QWidget(parent), magnitude_(new QChart), phase_(new QChart) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(viewOf(magnitude_), 3);
  layout->addWidget(viewOf(phase_), 2);
}

void BodePlot::draw(const ResponseTable& table) {
  magnitude_->removeAllSeries();
  phase_->removeAllSeries();
  for (QChart* chart : {magnitude_, phase_}) {
    for (QAbstractAxis* axis : chart->axes()) chart->removeAxis(axis);
  }
  if (table.rows.empty()) return;
  auto* level = curve(magnitude_, QStringLiteral("Magnitude"), QColor(20, 60, 160), Qt::SolidLine);
  const std::array<QColor, 4> colours = {QColor(200, 60, 40), QColor(40, 140, 60),
                                         QColor(150, 80, 170), QColor(200, 140, 20)};
  std::array<QLineSeries*, 4> harmonics{};
  for (std::size_t k = 0; k < harmonics.size(); ++k) {
    harmonics[k] = curve(magnitude_, QStringLiteral("H%1").arg(k + 2), colours[k], Qt::DashLine);
  }
  auto* phase = curve(phase_, QStringLiteral("Phase"), QColor(20, 60, 160), Qt::SolidLine);
  double top = -1e9, bottom = 1e9;
  for (const ResponseRow& row : table.rows) {
    level->append(row.frequencyHz, row.magnitudeDb);
    // Where the phase wraps from -180 to 180 degrees a new stretch of the curve begins.
    if (phase->count() > 0 && std::abs(phase->at(phase->count() - 1).y() - row.phaseDeg) > 180) {
      phase = curve(phase_, QStringLiteral("Phase"), QColor(20, 60, 160), Qt::SolidLine);
    }
    phase->append(row.frequencyHz, row.phaseDeg);
    top = std::max(top, row.magnitudeDb);
    bottom = std::min(bottom, row.magnitudeDb);
    for (std::size_t k = 0; k < harmonics.size(); ++k) {
      if (std::isnan(row.harmonicDbc[k])) continue;
      const double db = std::max(row.magnitudeDb + row.harmonicDbc[k], kLowestDb);
      harmonics[k]->append(row.frequencyHz, db);
      bottom = std::min(bottom, db);
    }
  }
  // Round ticks of 5, 10, 20 or 30 dB, at most seven steps.
  const double axisTop = std::ceil((top + 3) / 10) * 10;
  const double span = axisTop - std::max(bottom - 3, kLowestDb);
  double step = 30;
  for (const double s : {5.0, 10.0, 20.0}) {
    if (span / s <= 7) {
      step = s;
      break;
    }
  }
  const int steps = static_cast<int>(std::ceil(span / step));
  const double axisBottom = axisTop - steps * step;
  const double low = table.rows.front().frequencyHz, high = table.rows.back().frequencyHz;
  magnitude_->setTitle(QStringLiteral("Frequency response (latency %1 ms, clock offset %2 ppm)")
                           .arg(table.latencySeconds * 1000, 0, 'f', 3)
                           .arg(table.clockOffsetPpm, 0, 'f', 2));
  auto* mx = frequencyAxis(low, high);
  auto* my = valueAxis(QStringLiteral("dB"), axisBottom, axisTop, steps + 1);
  magnitude_->addAxis(mx, Qt::AlignBottom);
  magnitude_->addAxis(my, Qt::AlignLeft);
  for (QAbstractSeries* s : magnitude_->series()) {
    s->attachAxis(mx);
    s->attachAxis(my);
  }
  auto* px = frequencyAxis(low, high);
  auto* py = valueAxis(QStringLiteral("degrees"), -180, 180, 5);
  phase_->addAxis(px, Qt::AlignBottom);
  phase_->addAxis(py, Qt::AlignLeft);
  for (QAbstractSeries* s : phase_->series()) {
    s->attachAxis(px);
    s->attachAxis(py);
  }
  phase_->legend()->hide();
}
