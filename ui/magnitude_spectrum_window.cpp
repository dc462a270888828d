#include "ui/magnitude_spectrum_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "voltmeter/magnitude_spectrum_scale.h"

MagnitudeSpectrumWindow::MagnitudeSpectrumWindow(MeasurementFeed& feed,
                                                 const InstrumentState& state, QWidget* parent)
    : QWidget(parent, Qt::Window),
      feed_(feed),
      state_(state),
      plot_(new MagnitudeSpectrumPlot),
      maxHold_(new QCheckBox(QStringLiteral("Max hold"))),
      average_(new QComboBox) {
  setObjectName(QStringLiteral("MagnitudeSpectrumWindow"));
  setWindowTitle(QStringLiteral("Spectrum"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(plot_, 1);
  auto* controls = new QHBoxLayout;
  controls->addWidget(maxHold_);
  for (const int n : {1, 2, 4, 8, 16, 32, 64}) {
    average_->addItem(n == 1 ? QStringLiteral("Average off") : QStringLiteral("Average %1").arg(n),
                      n);
  }
  controls->addWidget(average_);
  controls->addStretch(1);
  layout->addLayout(controls);
  connect(maxHold_, &QCheckBox::toggled, this, [this] { held_.clear(); });
  connect(average_, &QComboBox::currentIndexChanged, this, [this] { analyzer_->restartAverage(); });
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
  // A long analysis waits before the next, so that the window keeps to its share of a core
  // whatever it reads.
  if (sinceAnalysis_.isValid() && sinceAnalysis_.nsecsElapsed() < waitNanoseconds_) return;
  drawn_ = feed_.spectrumSequence();
  QElapsedTimer took;
  took.start();
  DistortionSettings settings;
  settings.averages = average_->currentData().toInt();
  settings.toneHertz = feed_.highResolutionHertz();
  const DistortionReading& reading = analyzer_->analyse(feed_.frames(), settings);
  waitNanoseconds_ = static_cast<qint64>(static_cast<double>(took.nsecsElapsed()) *
                                         (1 / kAnalysisShareOfCore - 1));
  sinceAnalysis_.start();
  SpectrumFrame frame;
  frame.spectrum = analyzer_->spectrum();
  frame.sampleRate = feed_.frames().sampleRate;
  frame.reading = reading;
  frame.scale = spectrumScale(state_);
  frame.counterReading = QString::fromLatin1(feed_.counterReading().data(),
                                             static_cast<qsizetype>(feed_.counterReading().size()));
  frame.figures = distortionFigures(reading, state_);
  if (maxHold_->isChecked()) {
    const auto level = frame.spectrum.toneLevel;
    if (held_.size() != level.size()) held_.assign(level.size(), 0);
    for (std::size_t k = 0; k < held_.size(); ++k) held_[k] = std::max(held_[k], level[k]);
    frame.maxHold = held_;
  }
  plot_->draw(frame);
}
