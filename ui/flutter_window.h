#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "core/frame_ring.h"
#include "meters/flutter_meter.h"
#include "ui/panel_menu.h"

class QDoubleSpinBox;

// The flutter spectrum: the speed variation's amplitude in % against its rate, 0.5 to 200 Hz on
// a logarithmic axis.
class FlutterSpectrumPlot : public QWidget {
 public:
  FlutterSpectrumPlot();
  void setSpectrum(const FlutterSpectrum& spectrum);
  const FlutterSpectrum& spectrum() const { return spectrum_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FlutterSpectrum spectrum_;
};

// "Flutter…": the wow-and-flutter meter on the selected channel's full-resolution frames: its
// readings and the flutter spectrum, refreshed twice a second. The meter exists only while the
// window does.
class FlutterWindow : public QWidget {
 public:
  static constexpr int kRefreshMilliseconds = 500;
  enum Reading { WeightedPeak, UnweightedPeak, WeightedRms, Drift, SpeedError, MeanFrequency };
  static constexpr int kReadings = 6;

  explicit FlutterWindow(const FrameRing& ring, QWidget* parent = nullptr);

  // Reads the frames the ring gained and shows the reading.
  void refresh();
  QLabel& reading(Reading r) { return *values_[static_cast<std::size_t>(r)]; }
  QLabel& status() { return *status_; }
  QDoubleSpinBox& toneBox() { return *tone_; }
  FlutterSpectrumPlot& plot() { return *plot_; }

 private:
  const FrameRing& ring_;
  std::unique_ptr<FlutterMeter> meter_ = std::make_unique<FlutterMeter>();
  std::array<QLabel*, kReadings> values_{};
  QLabel* status_;
  QDoubleSpinBox* tone_;
  FlutterSpectrumPlot* plot_;
  QTimer timer_;
};

// Opens the one flutter window, or brings it forward; it closes when the panel is closed.
class FlutterWindowOpener : public QObject {
 public:
  explicit FlutterWindowOpener(const FrameRing& ring) : ring_(ring) {}
  ~FlutterWindowOpener() override { delete window_.data(); }
  FlutterWindowOpener(const FlutterWindowOpener&) = delete;
  FlutterWindowOpener& operator=(const FlutterWindowOpener&) = delete;

  void open();
  FlutterWindow* window() const { return window_.data(); }
  void closeWithPanel(QWidget& panel) { panel.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const FrameRing& ring_;
  QPointer<FlutterWindow> window_;
};

// The context menu's entry "Flutter…".
void addFlutterMenuEntry(PanelMenu& menu, FlutterWindowOpener& opener);
