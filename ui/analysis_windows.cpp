#include "ui/analysis_windows.h"

namespace {

void bringForward(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

AnalysisWindows::AnalysisWindows(MeasurementFeed& feed, const InstrumentState& state)
    : feed_(feed), state_(state) {}

AnalysisWindows::~AnalysisWindows() {
  delete spectrum_.data();
  delete trend_.data();
}

void AnalysisWindows::openSpectrum() {
  if (!spectrum_) {
    spectrum_ = new SpectrumWindow(feed_, state_);
    spectrum_->setAttribute(Qt::WA_DeleteOnClose);
  }
  bringForward(*spectrum_);
}

void addAnalysisMenuEntries(PanelMenu& menu, AnalysisWindows& windows) {
  menu.addAction(QStringLiteral("Spectrum…"), [&windows] { windows.openSpectrum(); });
  menu.addAction(QStringLiteral("Trend…"), [&windows] { windows.openTrend(); });
}

void AnalysisWindows::openTrend() {
  if (!trend_) {
    trend_ = new TrendWindow(feed_);
    trend_->setAttribute(Qt::WA_DeleteOnClose);
  }
  bringForward(*trend_);
}
