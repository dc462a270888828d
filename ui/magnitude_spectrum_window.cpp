#include "ui/magnitude_spectrum_window.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <algorithm>

#include "voltmeter/magnitude_spectrum_scale.h"

MagnitudeSpectrumWindow::MagnitudeSpectrumWindow(MeasurementFeed& feed,
                                                 const InstrumentState& state, QWidget* parent)
    : QWidget(parent, Qt::Window),
      feed_(feed),
      state_(state),
      plot_(new MagnitudeSpectrumPlot),
      maxHold_(new QCheckBox(QStringLiteral("Max hold"))) {
  setObjectName(QStringLiteral("MagnitudeSpectrumWindow"));
  setWindowTitle(QStringLiteral("Spectrum"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(plot_, 1);
  layout->addWidget(maxHold_);
  connect(maxHold_, &QCheckBox::toggled, this, [this] { held_.fill(0); });
  feed_.setSpectrumWanted(true);
  timer_.setInterval(kRedrawMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &MagnitudeSpectrumWindow::redraw);
  timer_.start();
  resize(860, 460);
}

MagnitudeSpectrumWindow::~MagnitudeSpectrumWindow() {
  feed_.setSpectrumWanted(false);
}

void MagnitudeSpectrumWindow::redraw() {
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
