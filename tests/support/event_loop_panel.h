#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTime>
#include <QTimer>
#include <functional>

#include "support/fake_window_services.h"

// A recording panel whose yield runs the Qt event loop and whose clock is the real time of day,
// as the instrument's own panel, for tests on a real sound input.
class EventLoopPanel : public FakeWindowServices {
 public:
  bool yield() override {
    QCoreApplication::processEvents();
    return FakeWindowServices::yield();
  }
  TimeOfDay timeOfDay() override {
    const QTime now = QTime::currentTime();
    return {now.hour(), now.minute(), now.second()};
  }
};

// Runs the event loop until `done` holds or `ms` have passed, idling between events.
inline bool runEventLoopUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;  // an event at least every 20 ms, so that the wait below always returns
  wake.start(20);
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}
