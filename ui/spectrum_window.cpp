#include "ui/spectrum_window.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <algorithm>

#include "voltmeter/spectrum_scale.h"

SpectrumWindow::SpectrumWindow(MeasurementFeed& feed, const InstrumentState& state, QWidget* parent)
    : QWidget(parent, Qt::Window),
      feed_(feed),
      state_(state),
      plot_(new SpectrumPlot),
      maxHold_(new QCheckBox(QStringLiteral("Max hold"))) {
  setObjectName(QStringLiteral("SpectrumWindow"));
  setWindowTitle(QStringLiteral("Spectrum"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(plot_, 1);
  layout->addWidget(maxHold_);
  connect(maxHold_, &QCheckBox::toggled, this, [this] { held_.fill(0); });
  feed_.setSpectrumWanted(true);
  timer_.setInterval(kRedrawMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &SpectrumWindow::redraw);
  timer_.start();
  resize(860, 460);
}

SpectrumWindow::~SpectrumWindow() {
  feed_.setSpectrumWanted(false);
}

void SpectrumWindow::redraw() {
  if (feed_.spectrumSequence() == drawn_) return;
  drawn_ = feed_.spectrumSequence();
  const DistortionReading& reading = analyzer_->analyse(feed_.samples(), feed_.sampleRate());
  SpectrumFrame frame;
  frame.spectrum = analyzer_->spectrum();
  frame.sampleRate = feed_.sampleRate();
  frame.scale = spectrumScale(state_);
  frame.counterReading = QString::fromLatin1(feed_.counterReading().data(),
                                             static_cast<qsizetype>(feed_.counterReading().size()));
  frame.figures = distortionFigures(reading, state_);
  if (maxHold_->isChecked()) {
    const auto level = frame.spectrum.toneLevel;
    for (std::size_t k = 0; k < held_.size(); ++k) held_[k] = std::max(held_[k], level[k]);
    frame.maxHold = held_;
  }
  plot_->draw(frame);
}
