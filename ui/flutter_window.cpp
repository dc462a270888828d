#include "ui/flutter_window.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kLowestRate = 0.5;
constexpr double kHighestRate = 200;

QString figure(double value, const char* pattern) {
  return QString::asprintf(pattern, value);
}

}  // namespace

FlutterSpectrumPlot::FlutterSpectrumPlot() {
  setMinimumSize(420, 220);
  setObjectName(QStringLiteral("FlutterSpectrumPlot"));
}

void FlutterSpectrumPlot::setSpectrum(const FlutterSpectrum& spectrum) {
  spectrum_.firstHertz = spectrum.firstHertz;
  spectrum_.binHz = spectrum.binHz;
  spectrum_.peakPercent.assign(spectrum.peakPercent.begin(), spectrum.peakPercent.end());
  update();
}

void FlutterSpectrumPlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const QRectF area = QRectF(rect()).adjusted(48, 10, -30, -28);
  p.setPen(palette().mid().color());
  p.drawRect(area);
  const auto xOf = [&area](double hertz) {
    return area.left() +
           area.width() * std::log(hertz / kLowestRate) / std::log(kHighestRate / kLowestRate);
  };
  p.setPen(palette().text().color());
  for (const double hertz : {0.5, 1.0, 2.0, 4.0, 10.0, 20.0, 50.0, 100.0, 200.0}) {
    const double x = xOf(hertz);
    p.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
    p.drawText(QRectF(x - 20, area.bottom() + 6, 40, 16), Qt::AlignCenter,
               QString::number(hertz) + (hertz == 200 ? QStringLiteral(" Hz") : QString()));
  }
  const std::vector<double>& level = spectrum_.peakPercent;
  const double top = level.empty() ? 0 : *std::max_element(level.begin(), level.end());
  // The level axis reaches a round step above the highest line.
  double full = 0.001;
  for (int step = 0; full < top; ++step) full *= step % 3 == 1 ? 2.5 : 2;  // 1, 2, 5, 10 ...
  p.drawText(QRectF(0, area.top() - 6, 46, 16), Qt::AlignRight, figure(full, "%.3g %%"));
  p.drawText(QRectF(0, area.bottom() - 10, 46, 16), Qt::AlignRight, QStringLiteral("0"));
  if (level.empty() || !(spectrum_.binHz > 0)) return;
  QPolygonF line;
  for (std::size_t k = 0; k < level.size(); ++k) {
    const double hertz = spectrum_.firstHertz + spectrum_.binHz * static_cast<double>(k);
    line << QPointF(xOf(hertz), area.bottom() - area.height() * level[k] / full);
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(palette().highlight().color(), 1.5));
  p.drawPolyline(line);
}

FlutterWindow::FlutterWindow(const FrameRing& ring, QWidget* parent)
    : QWidget(parent, Qt::Window),
      ring_(ring),
      status_(new QLabel),
      tone_(new QDoubleSpinBox),
      plot_(new FlutterSpectrumPlot) {
  setObjectName(QStringLiteral("FlutterWindow"));
  setWindowTitle(QStringLiteral("Wow and flutter"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  tone_->setRange(FlutterMeter::kLowestToneHertz, FlutterMeter::kHighestToneHertz);
  tone_->setDecimals(0);
  tone_->setSuffix(QStringLiteral(" Hz"));
  tone_->setValue(FlutterMeter::kNominalHertz);
  form->addRow(QStringLiteral("Test tone"), tone_);
  const char* names[kReadings] = {"Weighted peak (2σ)", "Unweighted peak (2σ)",
                                  "Weighted RMS",       "Drift",
                                  "Speed error",        "Mean frequency"};
  for (int i = 0; i < kReadings; ++i) {
    auto* value = new QLabel(QStringLiteral("----"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = value->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    value->setFont(font);
    values_[static_cast<std::size_t>(i)] = value;
    form->addRow(QString::fromUtf8(names[i]), value);
  }
  layout->addLayout(form);
  layout->addWidget(status_);
  layout->addWidget(new QLabel(QStringLiteral("Flutter spectrum (peak, % of the mean)")));
  layout->addWidget(plot_, 1);
  connect(tone_, &QDoubleSpinBox::valueChanged, this,
          [this](double hertz) { meter_->setToneHertz(hertz); });
  timer_.setInterval(kRefreshMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &FlutterWindow::refresh);
  timer_.start();
  resize(520, 560);
}

void FlutterWindow::refresh() {
  meter_->update(ring_);
  const FlutterReading r = meter_->read();
  if (!r.present) {
    for (QLabel* value : values_) value->setText(QStringLiteral("----"));
    status_->setText(QString::fromUtf8(r.problem.data(), static_cast<qsizetype>(r.problem.size())));
    plot_->setSpectrum({});
    return;
  }
  values_[WeightedPeak]->setText(figure(r.weightedPeakPercent, "±%.4f %%"));
  values_[UnweightedPeak]->setText(figure(r.unweightedPeakPercent, "±%.4f %%"));
  values_[WeightedRms]->setText(figure(r.weightedRmsPercent, "%.4f %%"));
  values_[Drift]->setText(figure(r.driftPercent, "%+.4f %%"));
  values_[SpeedError]->setText(figure(r.speedErrorPercent, "%+.3f %%"));
  values_[MeanFrequency]->setText(figure(r.meanHertz, "%.3f Hz"));
  status_->setText(QStringLiteral("over the newest %1 s").arg(r.spanSeconds, 0, 'f', 1));
  plot_->setSpectrum(meter_->spectrum());
}

void FlutterWindowOpener::open() {
  if (!window_) {
    window_ = new FlutterWindow(ring_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

bool FlutterWindowOpener::eventFilter(QObject* watched, QEvent* event) {
  // The panel hidden for good (closed, not minimised): the window has no use without it.
  if (event->type() == QEvent::Hide && watched->isWidgetType() &&
      !static_cast<QWidget*>(watched)->isVisible() && window_) {
    window_->close();
  }
  return false;
}

void addFlutterMenuEntry(PanelMenu& menu, FlutterWindowOpener& opener) {
  menu.addAction(QStringLiteral("Flutter…"), [&opener] { opener.open(); });
}
