/*
 * Acts as a sound-card input with a single device, index 0, that accepts only 16-bit stereo and
 * refuses as many opens as refuseOpens asked for. addBuffer parks one buffer, and deliver fills it
 * from the synth at the opened rate, marks it done, counts it and tells the listener.
 */
#include "soak/synthesised_input.h"

#include <span>

std::optional<std::string> SynthesisedInput::deviceName(int index) {
  if (index != 0) return std::nullopt;
  return std::string("Synthesiser");
}

bool SynthesisedInput::open(int index, const WaveFormatRecord& format) {
  if (refusals_ > 0) {
    --refusals_;
    return false;
  }
  if (index != 0 || format.channels != 2 || format.bitsPerSample != 16) return false;
  open_ = true;
  samplesPerSec_ = format.samplesPerSec;
  return true;
}

void SynthesisedInput::close() {
  header_ = nullptr;
  open_ = false;
}

bool SynthesisedInput::deliver() {
  if (header_ == nullptr || !open_) return false;
  WaveHeaderRecord& header = *header_;
  // The buffer is released before the listener runs, so a listener that hands it straight back
  // inside bufferFilled finds the device empty and parks it again.
  header_ = nullptr;
  synth_.fill(std::span<int16_t>(header.data, header.bufferLength / sizeof(int16_t)),
              samplesPerSec_);
  header.flags |= kWaveHeaderDone;
  ++delivered_;
  if (listener_ != nullptr) listener_->bufferFilled();
  return true;
}

void SynthesisedInput::fail(const std::string& reason) {
  if (!open_) return;
  header_ = nullptr;
  if (listener_ != nullptr) listener_->inputFailed(reason);
}
