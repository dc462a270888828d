#include "ui/analysis_windows.h"

#include <QEvent>
#include <functional>
#include <utility>

#include "ui/window_placement.h"

namespace {

// Runs `closed` when the watched window is hidden for good (closed, not minimised).
class HideWatch : public QObject {
 public:
  explicit HideWatch(std::function<void()> closed) : closed_(std::move(closed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        !static_cast<QWidget*>(watched)->isVisible()) {
      closed_();
    }
    return false;
  }

 private:
  std::function<void()> closed_;
};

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

void AnalysisWindows::closeWithPanel(QWidget& panel) {
  panelWatch_ = std::make_unique<HideWatch>([this] {
    if (spectrum_) spectrum_->close();
    if (trend_) trend_->close();
  });
  panel.installEventFilter(panelWatch_.get());
}

void AnalysisWindows::openSpectrum() {
  if (!spectrum_) {
    spectrum_ = new MagnitudeSpectrumWindow(feed_, state_);
    spectrum_->setAttribute(Qt::WA_DeleteOnClose);
    placeWindow(*spectrum_, settings_, "window.spectrum");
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
    placeWindow(*trend_, settings_, "window.trend");
  }
  bringForward(*trend_);
}
