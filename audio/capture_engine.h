#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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
//
// The engine is the one owner of the sound input: every start, stop and restart, whoever asks
// (a key, a remote command, a timer, the input's own notifications), goes through it, and
// nothing else calls the input. Two rules make a request safe at any moment:
//  - No call into the input starts while one is under way. The input may handle pending events
//    while it opens or closes (the sound server's source does, as it is destroyed), and a
//    request made meanwhile, or a notification the input gives from inside the call, is noted
//    and carried out as soon as the call has returned; of several requests the last counts.
//  - A restart asked for while another waits at its yield point is folded into that one, which
//    then starts capture afresh in the mode set last.
class CaptureEngine : public CaptureControl, private AudioInputListener {
 public:
  CaptureEngine(AudioInput& input, InstrumentState& state, AudioFFT& fft, WindowServices& panel,
                MeasurementCycleFunction cycle = {});
  ~CaptureEngine() override;
  CaptureEngine(const CaptureEngine&) = delete;
  CaptureEngine& operator=(const CaptureEngine&) = delete;

  void startCapture() override;
  void stopCapture() override;
  void restartCapture(WindowServices& panel) override;
  bool capturing() const override { return state_.WaveInHandle != 0; }

 private:
  // A request noted while a call into the input was under way.
  enum class Request { None, Start, Stop, Restart };
  // Marks a call into the input as under way for as long as it lives.
  class InputCall;

  void bufferFilled() override;
  void inputFailed(std::string_view reason) override;
  void note(Request request);
  // Carries out what was noted during calls into the input, once none is under way.
  void carryOutNoted();
  void open();
  void close();
  void handOver();
  void takeBufferBack();
  void fail(std::string_view reason);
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
  // Calls into the input under way (more than one only if the input was entered again).
  int inputCalls_ = 0;
  Request noted_ = Request::None;
  bool filledNoted_ = false;
  std::optional<std::string> failureNoted_;
  // A restart waits at its yield point; another restart asked meanwhile is folded into it.
  bool restartWaiting_ = false;
  bool restartFolded_ = false;
};
