#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_output.h"

// A sound output of named devices that records what it was asked: the device, rate and channels
// it opened, a delayed close; pull() asks the source for frames as a device would, fail() tells
// the listener the device stopped. A device may refuse to open.
class FakeAudioOutput : public AudioOutput {
 public:
  std::vector<std::optional<std::string>> devices = {std::string("Speakers")};
  bool refuse = false;
  std::optional<uint32_t> refuseRate;  // a rate the devices do not take

  int opens = 0;
  int openDevice = -1;
  uint32_t openRate = 0;
  int openChannels = 0;
  std::optional<int> closeLaterMs;

  int deviceCount() override { return static_cast<int>(devices.size()); }
  std::optional<std::string> deviceName(int index) override {
    if (index < 0 || index >= deviceCount()) return std::nullopt;
    return devices[static_cast<std::size_t>(index)];
  }
  void setListener(AudioOutputListener* listener) override { listener_ = listener; }
  bool open(int index, uint32_t samplesPerSec, int channels, AudioOutputSource& source) override {
    close();
    if (refuse || refuseRate == samplesPerSec || index < 0 || index >= deviceCount()) {
      return false;
    }
    ++opens;
    openDevice = index;
    openRate = samplesPerSec;
    openChannels = channels;
    source_ = &source;
    return true;
  }
  void close() override {
    source_ = nullptr;
    closeLaterMs.reset();
  }
  void closeLater(int ms) override {
    if (ms < 0) {
      closeLaterMs.reset();
    } else if (source_ != nullptr) {
      closeLaterMs = ms;
    }
  }
  bool playing() const override { return source_ != nullptr; }

  // The device's request for `frames` frames; nothing when no device is open.
  std::vector<float> pull(int frames) {
    std::vector<float> samples(static_cast<std::size_t>(frames * openChannels));
    if (source_ != nullptr) source_->render(samples, openChannels);
    return samples;
  }
  // The delayed close comes due.
  void closeDue() {
    if (closeLaterMs) close();
  }
  void fail(std::string_view reason) {
    if (listener_ != nullptr) listener_->outputFailed(reason);
  }

 private:
  AudioOutputListener* listener_ = nullptr;
  AudioOutputSource* source_ = nullptr;
};
