#include "ui/charts/round_axis.h"

#include <QCategoryAxis>
#include <QValueAxis>
#include <cmath>

#include "core/axis_ticks.h"

void roundTicks(QValueAxis& axis, int most) {
  const LinearTicks ticks = linearTicks(axis.min(), axis.max(), most);
  if (ticks.count == 0) return;
  axis.setTickType(QValueAxis::TicksDynamic);
  axis.setTickAnchor(ticks.first);
  axis.setTickInterval(ticks.step);
  axis.setLabelFormat(QStringLiteral("%.%1f").arg(ticks.decimals));
}

void labelLogFrequencies(QCategoryAxis& labels, double lowHz, double highHz) {
  for (const QString& old : labels.categoriesLabels()) labels.remove(old);
  labels.setRange(std::log10(lowHz), std::log10(highHz));
  labels.setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  for (const double hertz : logFrequencyTicks(lowHz, highHz)) {
    labels.append(QString::fromStdString(frequencyTickLabel(hertz)), std::log10(hertz));
  }
}
