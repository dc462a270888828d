#include "audio/capture_engine.h"

#include <utility>

#include "audio/measurement_cycle.h"
#include "audio/wave_format.h"

namespace {

constexpr int32_t kOpenHandle = 1;  // WaveInHandle while the device is open

}  // namespace

class CaptureEngine::InputCall {
 public:
  explicit InputCall(CaptureEngine& engine) : engine_(engine) { ++engine_.inputCalls_; }
  ~InputCall() { --engine_.inputCalls_; }
  InputCall(const InputCall&) = delete;
  InputCall& operator=(const InputCall&) = delete;

 private:
  CaptureEngine& engine_;
};

CaptureEngine::CaptureEngine(AudioInput& input, InstrumentState& state, AudioFFT& fft,
                             WindowServices& panel, MeasurementCycleFunction cycle)
    : input_(input),
      state_(state),
      fft_(fft),
      panel_(panel),
      cycle_(cycle ? std::move(cycle) : MeasurementCycleFunction(runMeasurementCycle)) {
  input_.setListener(this);
}

// The device is closed with its owner, so that nothing keeps recording into a buffer that is
// gone.
CaptureEngine::~CaptureEngine() {
  input_.setListener(nullptr);
  if (capturing() && inputCalls_ == 0) {
    state_.WaveInHandle = 0;
    input_.reset();
    input_.close();
  }
}

void CaptureEngine::startCapture() {
  if (inputCalls_ > 0) return note(Request::Start);
  open();
  carryOutNoted();
}

void CaptureEngine::stopCapture() {
  if (inputCalls_ > 0) return note(Request::Stop);
  close();
  carryOutNoted();
}

void CaptureEngine::restartCapture(WindowServices& panel) {
  if (inputCalls_ > 0) return note(Request::Restart);
  if (restartWaiting_) {
    restartFolded_ = true;
    ++starts_;  // capture will start afresh: a pass running meanwhile drops its buffer
    return;
  }
  stopCapture();
  restartWaiting_ = true;
  restartFolded_ = false;
  const bool goOn = panel.yield();
  restartWaiting_ = false;
  if (!goOn) return;
  // A capture started at the yield may run at the rate of a mode set before the folded restart.
  if (restartFolded_) stopCapture();
  startCapture();
}

void CaptureEngine::note(Request request) {
  // A stop, or a start after a stop, replaces what was noted; a start keeps a noted restart,
  // which starts capture too.
  if (request != Request::Start || noted_ != Request::Restart) noted_ = request;
}

void CaptureEngine::carryOutNoted() {
  while (inputCalls_ == 0) {
    if (failureNoted_) {
      const std::string reason = *std::exchange(failureNoted_, std::nullopt);
      fail(reason);
    } else if (noted_ != Request::None) {
      const Request request = std::exchange(noted_, Request::None);
      if (request != Request::Start) close();
      if (request != Request::Stop) open();
    } else if (filledNoted_) {
      filledNoted_ = false;
      takeBufferBack();
    } else {
      return;
    }
  }
}

void CaptureEngine::open() {
  // START while capturing would open the device a second time and lose the first one.
  if (capturing()) return;
  ++starts_;  // also a start that fails: the buffer of the capture before it is not measured

  state_.WaveFormat = stereoWaveFormat(captureRate(state_));
  bool opened = false;
  {
    InputCall call(*this);
    opened = input_.open(state_.DeviceId, state_.WaveFormat);
  }
  if (!opened) {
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

// Capture counts as stopped before the input is called, so that whoever comes in while the
// device closes sees it stopped.
void CaptureEngine::close() {
  const bool wasOpen = capturing();
  state_.WaveInHandle = 0;
  bufferWithDevice_ = false;
  if (wasOpen) {
    InputCall call(*this);
    input_.reset();
    input_.close();
  }
  panel_.setBackColor(kRunLamp, kLampBlack);
}

void CaptureEngine::handOver() {
  state_.WaveHeader = sampleBufferHeader(state_);
  bufferWithDevice_ = true;
  InputCall call(*this);
  input_.addBuffer(state_.WaveHeader);
}

void CaptureEngine::bufferFilled() {
  if (inputCalls_ > 0) {
    filledNoted_ = true;
    return;
  }
  takeBufferBack();
  carryOutNoted();
}

void CaptureEngine::takeBufferBack() {
  if (!bufferWithDevice_ || (state_.WaveHeader.flags & kWaveHeaderDone) == 0) return;
  bufferWithDevice_ = false;  // the buffer is back
  if (!runPass()) return;     // the program ended: touch nothing more
  if (capturing()) handOver();
}

bool CaptureEngine::runPass() {
  passRunning_ = true;
  const uint64_t recordedIn = starts_;
  bool going = panel_.yield();
  // The cycle runs on the buffer just taken back even when a key at that yield stopped capture.
  // A buffer recorded before capture started again (a mode key at that yield) holds sound at
  // the old rate: it is dropped, and the new capture's first buffer is the next one measured.
  if (going && starts_ == recordedIn) {
    going = cycle_(state_, fft_, panel_);
    // Restarted at a yield inside the cycle: the rest of the cycle measured the old buffer, so
    // its reading leaves the average, which starts empty as at every start of capture.
    if (going && starts_ != recordedIn) {
      state_.FreqSum = 0;
      state_.FreqCount = 0;
    }
  }
  going = going && panel_.yield();
  passRunning_ = false;
  return going;
}

void CaptureEngine::inputFailed(std::string_view reason) {
  if (inputCalls_ > 0) {
    if (capturing()) failureNoted_ = std::string(reason);
    return;
  }
  fail(reason);
  carryOutNoted();
}

void CaptureEngine::fail(std::string_view reason) {
  if (!capturing()) return;
  close();
  panel_.messageBox(reason, MessageIcon::Warning, kProgramTitle);
}
