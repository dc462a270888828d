// Start, stop and restart of capture asked for at awkward moments: from inside the sound
// input's own open or close, while it handles pending events there (as the sound server's
// input does while its source is destroyed), or while a restart waits at its yield point.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/capture_engine.h"
#include "audio/capture_restart.h"
#include "support/fake_audio_input.h"
#include "support/fake_window_services.h"

namespace {

class CaptureRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.onEveryYield = [this](int) { yieldsInsideInputCalls += input.inCall() ? 1 : 0; };
  }

  // A counting-mode key: sets the mode (LF on or off), then restarts capture.
  void modeKey(int16_t lowFrequency) {
    state->LowFreqMode = lowFrequency;
    restartCapture(engine, panel);
  }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  AudioFFT fft;
  FakeWindowServices panel;
  FakeAudioInput input;
  std::vector<uint32_t> cycleRate;
  int yieldsInsideInputCalls = 0;
  CaptureEngine engine{input, *state, fft, panel,
                       [this](InstrumentState& s, AudioFFT&, WindowServices& p) {
                         cycleRate.push_back(s.WaveFormat.samplesPerSec);
                         return p.yield();
                       }};
};

// Whatever comes in while the input is busy is carried out once its call has returned: the
// input is never entered again, nothing yields inside it, and the last request counts.
TEST_F(CaptureRequests, ARequestFromInsideTheInputsOwnCallIsCarriedOutAfterIt) {
  using Calls = std::vector<std::string>;
  struct Case {
    const char* what;
    bool startFirst;
    std::function<void()>& hook;
    std::function<void()> inside;  // what happens while the input is busy
    std::function<void()> press;   // what made the input busy
    bool capturing;
    Calls calls;
  };
  const Case cases[] = {
      {"START while the device closes", true, input.duringClose, [&] { engine.startCapture(); },
       [&] { engine.stopCapture(); }, true,
       Calls{"open 0 44100", "add", "reset", "close", "open 0 44100", "add"}},
      {"STOP while the device closes", true, input.duringClose, [&] { engine.stopCapture(); },
       [&] { engine.stopCapture(); }, false, Calls{"open 0 44100", "add", "reset", "close"}},
      {"STOP while the device resets for a restart", true, input.duringReset,
       [&] { engine.stopCapture(); }, [&] { modeKey(1); }, true,
       Calls{"open 0 44100", "add", "reset", "close", "open 0 11025", "add"}},
      {"two mode keys while the device closes for a third", true, input.duringClose,
       [&] {
         modeKey(0);
         modeKey(1);
       },
       [&] { modeKey(0); }, true,
       Calls{"open 0 44100", "add", "reset", "close", "open 0 11025", "add"}},
      {"the device reports a failure while it closes", true, input.duringClose,
       [&] { input.fail("Wave input device failed."); }, [&] { engine.stopCapture(); }, false,
       Calls{"open 0 44100", "add", "reset", "close"}},
      {"STOP while the device opens", false, input.duringOpen, [&] { engine.stopCapture(); },
       [&] { engine.startCapture(); }, false, Calls{"open 0 44100", "add", "reset", "close"}},
      {"a mode key while the device opens", false, input.duringOpen, [&] { modeKey(1); },
       [&] { engine.startCapture(); }, true,
       Calls{"open 0 44100", "add", "reset", "close", "open 0 11025", "add"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.stopCapture();
    state->LowFreqMode = 0;
    input.calls.clear();
    input.reentered = 0;
    panel.messages.clear();
    yieldsInsideInputCalls = 0;
    if (c.startFirst) engine.startCapture();
    c.hook = c.inside;

    c.press();

    EXPECT_EQ(input.calls, c.calls);
    EXPECT_EQ(input.reentered, 0);
    EXPECT_EQ(yieldsInsideInputCalls, 0);
    EXPECT_EQ(engine.capturing(), c.capturing);
    EXPECT_EQ(input.isOpen(), c.capturing);
    EXPECT_EQ(panel.backColor(PanelElement::Label2), c.capturing ? kLampDullRed : kLampBlack);
    EXPECT_TRUE(panel.messages.empty()) << panel.messages[0].text;
    // Capture that runs measures at its mode's rate.
    cycleRate.clear();
    EXPECT_EQ(input.deliverUpTo(2), c.capturing ? 2 : 0);
    for (const uint32_t rate : cycleRate) EXPECT_EQ(rate, state->LowFreqMode ? 11025u : 44100u);
  }
}

// A second client starts capture while the first one's mode key waits at its restart's yield,
// and presses another mode key while that capture's first buffer is being measured: the second
// restart is folded into the first, the buffer (recorded at the first key's rate) is dropped,
// and the waiting restart opens the device again, once, at the rate of the key pressed last.
TEST_F(CaptureRequests, ARestartAskedDuringARestartIsFoldedIntoIt) {
  engine.startCapture();
  int yieldsWhenFolded = 0;
  panel.atYield[1] = [&] {
    engine.startCapture();
    panel.atYield[2] = [&] {
      modeKey(0);
      yieldsWhenFolded = panel.yieldCount;
    };
    input.deliver();
  };

  modeKey(1);

  EXPECT_EQ(yieldsWhenFolded, 2) << "the folded restart returned at once";
  EXPECT_EQ(input.calls,
            (std::vector<std::string>{"open 0 44100", "add", "reset", "close", "open 0 11025",
                                      "add", "add", "reset", "close", "open 0 44100", "add"}));
  EXPECT_TRUE(cycleRate.empty()) << "measured a buffer recorded at " << cycleRate[0];
  EXPECT_EQ(input.deliverUpTo(2), 2);
  EXPECT_EQ(cycleRate, (std::vector<uint32_t>{44100, 44100}));
}

}  // namespace
