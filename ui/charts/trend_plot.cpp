#include "ui/charts/trend_plot.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/charts/round_axis.h"

namespace {

// The most ticks on the time axis and on the value axes (which are shorter).
constexpr int kMostTimeTicks = 11;
constexpr int kMostValueTicks = 6;

QString figure(const TrendSummary& s, double value, int decimals) {
  return s.count > 0 ? QString::number(value, 'f', decimals) : QStringLiteral("----");
}

QString summaryText(const char* name, const char* unit, const TrendSummary& s, int decimals) {
  return QStringLiteral("%1 (%2)\n  min  %3\n  max  %4\n  mean %5\n  std  %6\n")
      .arg(QLatin1String(name), QLatin1String(unit), figure(s, s.min, decimals),
           figure(s, s.max, decimals), figure(s, s.mean, decimals),
           figure(s, s.standardDeviation(), decimals));
}

// The axis range of what is drawn, with a little room; a flat line gets a band around it.
void fitRange(QValueAxis* axis, const TrendSummary& s) {
  if (s.count == 0) {
    axis->setRange(0, 1);
    return;
  }
  const double span = s.max - s.min;
  const double room = span > 0 ? span * 0.05 : std::max(std::fabs(s.max) * 1e-4, 1e-6);
  axis->setRange(s.min - room, s.max + room);
}

}  // namespace

TimeUnit trendTimeUnit(double spanSeconds) {
  if (spanSeconds <= 600) return {1, "s"};
  if (spanSeconds <= 3 * 3600) return {60, "min"};
  return {3600, "h"};
}

TrendPlot::TrendPlot(QWidget* parent)
    : QWidget(parent),
      frequency_(makeChart(QStringLiteral("Frequency (Hz)"), kFrequencyColour)),
      level_(makeChart(QStringLiteral("Level (V pk-pk)"), kLevelColour)),
      bandLow_(new QLineSeries),
      bandHigh_(new QLineSeries),
      band_(new QAreaSeries(bandHigh_, bandLow_)),
      figures_(new QLabel) {
  bandLow_->setParent(band_);
  bandHigh_->setParent(band_);
  QColor light = QColor::fromRgba(kFrequencyColour);
  light.setAlpha(60);
  band_->setBrush(light);
  band_->setPen(Qt::NoPen);
  band_->setObjectName(QStringLiteral("TrendUncertaintyBand"));
  frequency_.chart->addSeries(band_);
  band_->attachAxis(frequency_.time);
  band_->attachAxis(frequency_.value);
  figures_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  figures_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  figures_->setMinimumWidth(
      figures_->fontMetrics().horizontalAdvance(QStringLiteral("  mean 100000.00000")));
  figures_->setObjectName(QStringLiteral("TrendFigures"));
  auto* charts = new QVBoxLayout;
  charts->addWidget(frequency_.view, 1);
  charts->addWidget(level_.view, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(charts, 1);
  layout->addWidget(figures_);
}

TrendPlot::Chart TrendPlot::makeChart(const QString& title, QRgb colour) {
  Chart c{new QChart, nullptr, new QLineSeries, new QLineSeries, new QValueAxis, new QValueAxis};
  c.chart->legend()->hide();
  c.chart->setMargins(QMargins(4, 4, 4, 4));
  c.value->setTitleText(title);
  c.value->setLabelFormat(QStringLiteral("%.6g"));
  c.time->setLabelFormat(QStringLiteral("%g"));
  c.chart->addAxis(c.time, Qt::AlignBottom);
  c.chart->addAxis(c.value, Qt::AlignLeft);
  for (QLineSeries* s : {c.low, c.high}) {
    s->setPen(QPen(QColor::fromRgba(colour), 1));
    c.chart->addSeries(s);
    s->attachAxis(c.time);
    s->attachAxis(c.value);
  }
  c.view = new QChartView(c.chart);
  c.view->setRenderHint(QPainter::Antialiasing, false);
  // Small enough for a 640 x 400 screen (1280 x 800 at twice the scale).
  c.view->setMinimumSize(280, 110);
  return c;
}

int TrendPlot::columns() const {
  const int width = static_cast<int>(frequency_.chart->plotArea().width());
  return width > 0 ? width : std::max(1, frequency_.view->width() - 80);
}

void TrendPlot::draw(const TrendRing& ring, double spanSeconds) {
  folded_.resize(static_cast<std::size_t>(columns()));
  ring.fold(spanSeconds, folded_);
  const TrendStep total = ring.summary(spanSeconds);
  const TimeUnit unit = trendTimeUnit(spanSeconds);
  const double last = ring.lastSeconds();

  const auto plot = [&](Chart& chart, auto quantity, const TrendSummary& whole) {
    low_.clear();
    high_.clear();
    for (const TrendStep& column : folded_) {
      const TrendSummary& s = quantity(column);
      if (s.count == 0) continue;
      const double t = (column.startSeconds + column.stepSeconds / 2 - last) / unit.seconds;
      low_.append({t, s.min});
      high_.append({t, s.max});
    }
    chart.low->replace(low_);
    chart.high->replace(high_);
    chart.time->setRange(-spanSeconds / unit.seconds, 0);
    chart.time->setTitleText(QStringLiteral("Time (%1)").arg(QLatin1String(unit.name)));
    fitRange(chart.value, whole);
    roundTicks(*chart.time, kMostTimeTicks);
    roundTicks(*chart.value, kMostValueTicks);
  };
  plot(
      frequency_, [](const TrendStep& s) -> const TrendSummary& { return s.hertz; }, total.hertz);
  bandLowPoints_.clear();
  bandHighPoints_.clear();
  for (const TrendStep& column : folded_) {
    if (column.hertz.count == 0 || !(column.hertzUncertainty > 0)) continue;
    const double t = (column.startSeconds + column.stepSeconds / 2 - last) / unit.seconds;
    bandLowPoints_.append({t, column.hertz.min - column.hertzUncertainty});
    bandHighPoints_.append({t, column.hertz.max + column.hertzUncertainty});
  }
  bandLow_->replace(bandLowPoints_);
  bandHigh_->replace(bandHighPoints_);
  plot(
      level_, [](const TrendStep& s) -> const TrendSummary& { return s.volts; }, total.volts);
  figures_->setText(summaryText("Frequency", "Hz", total.hertz, 4) + QStringLiteral("\n") +
                    summaryText("Level", "V", total.volts, 5));
}

void TrendPlot::setLevelType(const QString& type) {
  const QString title = QStringLiteral("Level (V %1)").arg(type);
  if (level_.value->titleText() != title) level_.value->setTitleText(title);
}

qsizetype TrendPlot::frequencyPoints() const {
  return frequency_.high->count();
}

qsizetype TrendPlot::bandPoints() const {
  return bandHigh_->count();
}
