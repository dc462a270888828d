#pragma once

#include "core/window_services.h"

// Start and stop of capture, as the panel's keys, EXIT and the window's closing reach them.
class CaptureControl {
 public:
  virtual ~CaptureControl() = default;
  // START: opens device DeviceId and runs measurement cycles until stopped. Does nothing while
  // capture runs.
  virtual void startCapture() = 0;
  // STOP: resets and closes the device; the lamp turns black. Harmless while stopped.
  virtual void stopCapture() = 0;
  virtual bool capturing() const = 0;
  // The restart of a counting-mode key, after the key has set its mode: stop capture, handle
  // pending events at `panel`'s yield, start capture in the new mode (also when it was
  // stopped). Does not start when the program ended at the yield.
  virtual void restartCapture(WindowServices& panel) {
    stopCapture();
    if (!panel.yield()) return;
    startCapture();
  }
};
