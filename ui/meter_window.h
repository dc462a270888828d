#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/instrument_state.h"
#include "meters/intermodulation_meter.h"
#include "remote/reading_count.h"
#include "remote/remote_meters.h"
#include "ui/panel_menu.h"

// A meter's window of the panel's context menu: the two channels' gain and phase, or the
// intermodulation (SMPTE or CCIF, chosen in the window), read from the newest frames after each
// completed cycle and shown at most five times a second. Its readings show no digit finer than
// their uncertainty; without one the window says why.
class MeterWindow : public QWidget {
 public:
  enum class Kind { GainPhase, Intermodulation };

  MeterWindow(Kind kind, RemoteMeters& meters, const ReadingCount& readings,
              const InstrumentState& state);

  // The reading of the newest completed cycle, as the window shows it.
  void refresh();
  QString shownText() const { return text_->text(); }
  void setStandard(ImdStandard standard) { standard_ = standard; }

 private:
  QString gainPhaseText();
  QString imdText();

  Kind kind_;
  RemoteMeters& meters_;
  const ReadingCount& readings_;
  const InstrumentState& state_;
  ImdStandard standard_ = ImdStandard::Smpte;
  QLabel* text_;
  QTimer timer_;
};

// "Gain and phase…" and "Intermodulation…" in the panel's context menu: each opens its window
// (one of each at a time), off until opened.
class MeterWindows {
 public:
  MeterWindows(RemoteMeters& meters, const ReadingCount& readings, const InstrumentState& state)
      : meters_(meters), readings_(readings), state_(state) {}
  // The windows still open go with the menu's owner.
  ~MeterWindows();
  MeterWindows(const MeterWindows&) = delete;
  MeterWindows& operator=(const MeterWindows&) = delete;
  void addToMenu(PanelMenu& menu);
  MeterWindow* open(MeterWindow::Kind kind);

 private:
  RemoteMeters& meters_;
  const ReadingCount& readings_;
  const InstrumentState& state_;
  QPointer<MeterWindow> gainPhase_;
  QPointer<MeterWindow> intermodulation_;
};
