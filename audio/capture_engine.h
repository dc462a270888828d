#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "audio/audio_input.h"
#include "audio/capture_control.h"
#include "core/instrument_state.h"
#include "core/window_services.h"
#include "counter/audio_fft.h"

// The measurement run on every filled buffer (runMeasurementCycle, unless a test gives its
// own). Returns false when the program ended at one of its yield points.
using MeasurementCycleFunction = std::function<bool(InstrumentState&, AudioFFT&, WindowServices&)>;

// START and STOP of the instrument over one AudioInput. START opens device DeviceId and hands
// it the one buffer; it returns at once, and the event loop idles while the device fills the
// buffer. When the device reports it full, the engine takes it back, yields, runs the
// measurement cycle, yields again and, while capture still runs, hands the buffer over again.
// A second cycle never starts inside a yield of a running one.
class CaptureEngine : public CaptureControl, private AudioInputListener {
 public:
  CaptureEngine(AudioInput& input, InstrumentState& state, AudioFFT& fft, WindowServices& panel,
                MeasurementCycleFunction cycle = {});
  ~CaptureEngine() override;
  CaptureEngine(const CaptureEngine&) = delete;
  CaptureEngine& operator=(const CaptureEngine&) = delete;

  void startCapture() override;
  void stopCapture() override;
  bool capturing() const override { return state_.WaveInHandle != 0; }

 private:
  void bufferFilled() override;
  void inputFailed(std::string_view reason) override;
  void handOver();
  // One pass after a filled buffer: yield, cycle, yield. False when the program ended.
  bool runPass();

  AudioInput& input_;
  InstrumentState& state_;
  AudioFFT& fft_;
  WindowServices& panel_;
  MeasurementCycleFunction cycle_;
  bool bufferWithDevice_ = false;
  // True from taking a filled buffer back until the pass after it has ended. The buffer is
  // never with the device meanwhile, so no second "filled" can start a pass inside this one.
  bool passRunning_ = false;
  // Starts of capture tried so far: a pass measures its buffer only if no start was tried since
  // the buffer was recorded.
  uint64_t starts_ = 0;
};
