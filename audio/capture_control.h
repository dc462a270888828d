#pragma once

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
};
