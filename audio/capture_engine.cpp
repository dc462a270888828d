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
  if (!panel_.yield()) return false;
  // The cycle runs on the buffer just taken back even when a key at that yield stopped capture.
  if (!cycle_(state_, fft_, panel_)) return false;
  if (!panel_.yield()) return false;
  passRunning_ = false;
  return true;
}

void CaptureEngine::inputFailed(std::string_view reason) {
  if (!capturing()) return;
  stopCapture();
  panel_.messageBox(reason, MessageIcon::Warning, kProgramTitle);
}
