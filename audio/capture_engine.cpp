#include "audio/capture_engine.h"

#include <utility>

#include "audio/measurement_cycle.h"
#include "audio/wave_format.h"

namespace {

constexpr int32_t kOpenHandle = 1;  // WaveInHandle while the device is open

}  // namespace

CaptureEngine::CaptureEngine(AudioInput& input, InstrumentState& state, AudioFFT& fft,
                             WindowServices& panel, MeasurementCycleFunction cycle)
    : input_(input),
      state_(state),
      fft_(fft),
      panel_(panel),
      cycle_(cycle ? std::move(cycle) : MeasurementCycleFunction(runMeasurementCycle)) {
  input_.setListener(this);
}

CaptureEngine::~CaptureEngine() {
  input_.setListener(nullptr);
}

void CaptureEngine::startCapture() {
  // START while capturing would open the device a second time and lose the first one.
  if (capturing()) return;
  ++starts_;  // also a start that fails: the buffer of the capture before it is not measured

  state_.WaveFormat = stereoWaveFormat(captureRate(state_));
  if (!input_.open(state_.DeviceId, state_.WaveFormat)) {
    panel_.messageBox("Wave input device didn't open!", MessageIcon::Warning, "Error");
    return;
  }
  state_.WaveInHandle = kOpenHandle;
  state_.FreqSum = 0;
  state_.FreqCount = 0;
  panel_.setBackColor(kRunLamp, kLampDullRed);
  panel_.focusMainWindow();
  // Started from a yield point of a running pass (a mode key's restart): that pass hands the
  // buffer over when it has finished.
  if (!passRunning_) handOver();
}

void CaptureEngine::stopCapture() {
  if (capturing()) {
    input_.reset();
    input_.close();
  }
  bufferWithDevice_ = false;
  state_.WaveInHandle = 0;
  panel_.setBackColor(kRunLamp, kLampBlack);
}

void CaptureEngine::handOver() {
  state_.WaveHeader = sampleBufferHeader(state_);
  bufferWithDevice_ = true;
  input_.addBuffer(state_.WaveHeader);
}

void CaptureEngine::bufferFilled() {
  if (!bufferWithDevice_ || (state_.WaveHeader.flags & kWaveHeaderDone) == 0) return;
  bufferWithDevice_ = false;  // the buffer is back
  if (!runPass()) return;     // the program ended: touch nothing more
  if (capturing()) handOver();
}

bool CaptureEngine::runPass() {
  passRunning_ = true;
  const uint64_t recordedIn = starts_;
  if (!panel_.yield()) return false;
  // The cycle runs on the buffer just taken back even when a key at that yield stopped capture.
  // A buffer recorded before capture started again (a mode key at that yield) holds sound at
  // the old rate: it is dropped, and the new capture's first buffer is the next one measured.
  if (starts_ == recordedIn) {
    if (!cycle_(state_, fft_, panel_)) return false;
    // Restarted at a yield inside the cycle: the rest of the cycle measured the old buffer, so
    // its reading leaves the average, which starts empty as at every start of capture.
    if (starts_ != recordedIn) {
      state_.FreqSum = 0;
      state_.FreqCount = 0;
    }
  }
  if (!panel_.yield()) return false;
  passRunning_ = false;
  return true;
}

void CaptureEngine::inputFailed(std::string_view reason) {
  if (!capturing()) return;
  stopCapture();
  panel_.messageBox(reason, MessageIcon::Warning, kProgramTitle);
}
