#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "core/instrument_state.h"
#include "ui/magnitude_spectrum_window.h"
#include "ui/measurement_feed.h"
#include "ui/panel_menu.h"
#include "ui/trend_window.h"

// The spectrum and trend windows of the panel's context menu: opening one shows the open window
// (one of each at a time) or makes it. A closed window is gone; the trend's readings stay in the
// feed for the next one.
class AnalysisWindows {
 public:
  AnalysisWindows(MeasurementFeed& feed, const InstrumentState& state);
  ~AnalysisWindows();
  AnalysisWindows(const AnalysisWindows&) = delete;
  AnalysisWindows& operator=(const AnalysisWindows&) = delete;

  void openSpectrum();
  void openTrend();
  MagnitudeSpectrumWindow* spectrumWindow() const { return spectrum_.data(); }
  TrendWindow* trendWindow() const { return trend_.data(); }

  // From now on the windows open where they were last closed, kept in `settings`.
  void rememberPlacesIn(AddedSettings& settings) { settings_ = &settings; }

  // The windows close when `panel` is closed (hidden, not minimised): they show the panel's
  // measurement and have no use without it.
  void closeWithPanel(QWidget& panel);

 private:
  MeasurementFeed& feed_;
  const InstrumentState& state_;
  AddedSettings* settings_ = nullptr;
  QPointer<MagnitudeSpectrumWindow> spectrum_;
  QPointer<TrendWindow> trend_;
  std::unique_ptr<QObject> panelWatch_;
};

// The context menu's entries "Spectrum…" and "Trend…", each opening its window.
void addAnalysisMenuEntries(PanelMenu& menu, AnalysisWindows& windows);
