#pragma once

#include <cstdint>
#include <string>

#include "audio/audio_input.h"
#include "soak/signal_synth.h"

// A sound-card input with one device whose sound the SignalSynth makes up. As with a real
// device, nothing arrives by itself: the soak plays the device's part, delivering a buffer
// whenever one is handed over, and now and then it makes the device fail or refuse to open.
class SynthesisedInput : public AudioInput {
 public:
  explicit SynthesisedInput(uint64_t seed) : synth_(seed) {}

  // Fills the handed-over buffer, sets its done flag and tells the listener. False when no
  // buffer is with the device.
  bool deliver();
  // The open device fails, whether it holds the buffer or not: the listener hears `reason`.
  void fail(const std::string& reason);
  // The next `count` opens are refused (the device is away).
  void refuseOpens(int count) { refusals_ = count; }

  int64_t delivered() const { return delivered_; }
  const SignalSynth& synth() const { return synth_; }

  int deviceCount() override { return 1; }
  std::optional<std::string> deviceName(int index) override;
  void setListener(AudioInputListener* listener) override { listener_ = listener; }
  bool open(int index, const WaveFormatRecord& format) override;
  void addBuffer(WaveHeaderRecord& header) override { header_ = &header; }
  void reset() override { header_ = nullptr; }
  void close() override;

 private:
  SignalSynth synth_;
  AudioInputListener* listener_ = nullptr;
  WaveHeaderRecord* header_ = nullptr;
  bool open_ = false;
  uint32_t samplesPerSec_ = 0;
  int refusals_ = 0;
  int64_t delivered_ = 0;
};
