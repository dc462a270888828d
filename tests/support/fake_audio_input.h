#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_input.h"

// An AudioInput for tests, with no sound card. Devices are a list of names (nothing: a name
// query that fails). Nothing is delivered by itself: the test plays the device's part with
// deliver() (the buffer fills and the listener hears "filled", as the event loop would tell it
// while idle) and fail(). Every call is recorded in `calls`, e.g. "open 1 11025", "add",
// "reset", "close".
//
// A real input may handle pending events while it opens or closes (a key, a remote command or a
// notification then runs in the middle of the call): duringOpen, duringReset and duringClose
// play that part once each, inside the call. A call that begins while another is under way is
// counted in `reentered`.
class FakeAudioInput : public AudioInput {
 public:
  std::function<void()> duringOpen;
  std::function<void()> duringReset;
  std::function<void()> duringClose;
  int reentered = 0;
  bool inCall() const { return calling_ > 0; }

  std::vector<std::optional<std::string>> devices = {std::string("Fake input")};
  bool refuseOpen = false;
  std::vector<std::string> calls;
  // Buffers to deliver in turn: each fills SampleBuffer from element 0; once used up, every
  // sample of a delivered buffer is its delivery number.
  std::deque<std::vector<int16_t>> prepared;
  int delivered = 0;

  bool isOpen() const { return open_; }
  bool holdsBuffer() const { return header_ != nullptr; }
  AudioInputListener* listener() const { return listener_; }

  // Fills the handed-over buffer, sets its done flag and tells the listener. False when no
  // buffer is with the device (nothing happens).
  bool deliver() {
    if (header_ == nullptr) return false;
    WaveHeaderRecord& header = *header_;
    header_ = nullptr;
    ++delivered;
    const std::size_t samples = header.bufferLength / sizeof(int16_t);
    std::vector<int16_t> sound(samples, static_cast<int16_t>(delivered));
    if (!prepared.empty()) {
      sound = prepared.front();
      sound.resize(samples);
      prepared.pop_front();
    }
    std::copy(sound.begin(), sound.end(), header.data);
    if (frameListener_ != nullptr) {
      frameListener_->framesDelivered(frameIndex_, sound);
      frameIndex_ += sound.size() / 2;
    }
    header.flags |= kWaveHeaderDone;
    if (listener_ != nullptr) listener_->bufferFilled();
    return true;
  }

  // Delivers buffers while one is handed over, at most `count`; returns how many.
  int deliverUpTo(int count) {
    int n = 0;
    while (n < count && deliver()) ++n;
    return n;
  }

  // The device fails: the buffer is not filled and the listener hears `reason`.
  void fail(const std::string& reason) {
    header_ = nullptr;
    if (listener_ != nullptr) listener_->inputFailed(reason);
  }

  int deviceCount() override { return static_cast<int>(devices.size()); }
  std::optional<std::string> deviceName(int index) override {
    if (index < 0 || index >= deviceCount()) return std::nullopt;
    return devices[static_cast<std::size_t>(index)];
  }
  void setListener(AudioInputListener* listener) override { listener_ = listener; }
  void setFrameListener(AudioFrameListener* listener) override { frameListener_ = listener; }
  bool open(int index, const WaveFormatRecord& format) override {
    Call call(*this, duringOpen);
    calls.push_back("open " + std::to_string(index) + " " + std::to_string(format.samplesPerSec));
    if (refuseOpen || index < 0 || index >= deviceCount()) return false;
    open_ = true;
    frameIndex_ = 0;
    if (frameListener_ != nullptr) frameListener_->deliveryStarted(format.samplesPerSec);
    return true;
  }
  void addBuffer(WaveHeaderRecord& header) override {
    Call call(*this, nothing_);
    calls.push_back("add");
    header_ = &header;
  }
  void reset() override {
    Call call(*this, duringReset);
    calls.push_back("reset");
    header_ = nullptr;
    if (frameListener_ != nullptr) frameListener_->deliveryStopped();
  }
  void close() override {
    Call call(*this, duringClose);
    calls.push_back("close");
    header_ = nullptr;
    open_ = false;
  }

 private:
  // One call into the input: counts a re-entry, and runs the hook given (once) before the call
  // has done its work.
  struct Call {
    Call(FakeAudioInput& input, std::function<void()>& hook) : input_(input) {
      if (input_.calling_++ > 0) ++input_.reentered;
      if (const auto run = std::exchange(hook, {})) run();
    }
    ~Call() { --input_.calling_; }
    FakeAudioInput& input_;
  };

  std::function<void()> nothing_;
  int calling_ = 0;
  AudioInputListener* listener_ = nullptr;
  AudioFrameListener* frameListener_ = nullptr;  // hears every delivered buffer's frames
  uint64_t frameIndex_ = 0;
  WaveHeaderRecord* header_ = nullptr;
  bool open_ = false;
};
