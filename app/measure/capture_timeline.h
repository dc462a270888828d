#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "audio/frame_tap.h"

// The time line of a live measurement: when each reading was taken, in seconds since the
// command started, and where capture broke off in between. It sits between the sound input and
// the listener of every frame (which it passes everything on to), and sees a gap where the
// device stopped or started again (a mode change, ABORt and INITiate, a new device) or where
// frames were lost.
class CaptureTimeline : public AudioFrameListener {
 public:
  // Seconds since the command started; the steady clock unless a test gives its own.
  using Clock = std::function<double()>;

  explicit CaptureTimeline(AudioFrameListener& next, Clock clock = {});

  void deliveryStarted(uint32_t sampleRate) override;
  using AudioFrameListener::framesDelivered;
  void framesDelivered(uint64_t firstFrame, std::span<const float> interleaved) override;
  void deliveryStopped() override;

  // The reading that completed now, over a buffer of `bufferSeconds`: when its buffer began
  // (never before the last reading's), and when capture broke off before it, if it did.
  struct Stamp {
    double seconds = 0;
    std::optional<double> gapSeconds;
  };
  Stamp readingCompleted(double bufferSeconds);

 private:
  void gap();

  AudioFrameListener& next_;
  Clock clock_;
  bool running_ = false;
  bool started_ = false;  // the device has started once: a later start follows a gap
  uint64_t expected_ = 0;
  std::optional<double> gapSeconds_;
  double lastSeconds_ = 0;
};
