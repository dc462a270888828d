/*
 * Tests CaptureEngine against a fake sound input and a fake panel whose yields can run hooks at
 * chosen counts. Most tests give the engine a cycle of their own that records which buffer and
 * rate it saw and yields once, tracking its nesting depth so that a re-entered cycle would push
 * maxDepth above 1. Deliveries from the fake device drive every pass, and hooks at the pass's
 * three yields stop, restart, fail or end the program partway through. One test runs the real
 * cycle on a synthesised tone to check the frequency average across a restart.
 */
#include "audio/capture_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/capture_restart.h"
#include "counter/analysis_window.h"
#include "counter/counter_keys.h"
#include "support/fake_audio_input.h"
#include "support/fake_window_services.h"

namespace {

// Yields of one pass with the test's cycle: the engine's before the cycle, the cycle's own,
// the engine's after it.
constexpr int kYieldsPerPass = 3;

// One buffer of the device: a sine of 10000 on the left channel at `rate` frames a second, the
// right channel silent.
std::vector<int16_t> tone(double hertz, double rate) {
  // Interleaved stereo holds 2 elements per frame, so frame k's left sample sits at element 2k and
  // the odd elements keep their 0.
  std::vector<int16_t> samples(2 * kBufferFrames, 0);
  for (int k = 0; k < kBufferFrames; ++k) {
    // The phase advances by hertz/rate per frame. For example, 1000 Hz at 11025 frames a second
    // gives about 11 frames per period.
    samples[2 * static_cast<std::size_t>(k)] = static_cast<int16_t>(
        std::lround(10000 * std::sin(2 * std::numbers::pi * hertz * k / rate)));
  }
  return samples;
}

class CaptureEngineTest : public ::testing::Test {
 protected:
  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  AudioFFT fft;
  FakeWindowServices panel;
  FakeAudioInput input;
  // What each cycle saw: the first sample of the buffer and the rate the device was opened at.
  std::vector<int> cycleFirstSample;
  std::vector<uint32_t> cycleRate;
  // The depth is raised on entry and lowered on exit, so maxDepth stays 1 unless a yield inside
  // the cycle starts another cycle.
  int depth = 0;
  int maxDepth = 0;
  CaptureEngine engine{input, *state, fft, panel,
                       [this](InstrumentState& s, AudioFFT&, WindowServices& p) {
                         ++depth;
                         maxDepth = std::max(maxDepth, depth);
                         // As the expectations below show, the fake device writes its delivery
                         // count into the buffer, so this first sample tells which delivery the
                         // cycle measured.
                         cycleFirstSample.push_back(s.SampleBuffer[0]);
                         cycleRate.push_back(s.WaveFormat.samplesPerSec);
                         // The cycle returns what the yield returned, so this is where the engine
                         // learns whether to go on.
                         const bool going = p.yield();  // a yield point inside the cycle
                         --depth;
                         return going;
                       }};

  // Counts exact matches in the fake's log, for example "add" for every hand-over of the buffer.
  int count(const std::string& call) const {
    return static_cast<int>(std::count(input.calls.begin(), input.calls.end(), call));
  }
};

TEST_F(CaptureEngineTest, StartOpensTheDeviceAtTheModesRateAndHandsTheBufferOver) {
  struct Case {
    int16_t lowFreqMode;
    uint32_t rate;
  };
  // Mode 0 opens at 44100, and any other value, including -1, opens at 11025.
  for (const Case c : {Case{0, 44100}, Case{1, 11025}, Case{-1, 11025}}) {
    SCOPED_TRACE(c.lowFreqMode);
    // Stopping first makes each case start idle. A stop while stopped adds no calls, as a later
    // test checks.
    engine.stopCapture();
    input.calls.clear();
    input.devices = {std::string("A"), std::string("B")};
    state->DeviceId = 1;
    state->LowFreqMode = c.lowFreqMode;
    state->FreqSum = 123;
    state->FreqCount = 7;
    // The done flag is preset so the test can check that starting clears flags back to 0.
    state->WaveHeader.flags = kWaveHeaderDone;

    engine.startCapture();

    EXPECT_EQ(input.calls, (std::vector<std::string>{"open 1 " + std::to_string(c.rate), "add"}));
    const WaveFormatRecord& f = state->WaveFormat;
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, c.rate);
    // blockAlign 4 is two channels of two bytes, so 44100 frames a second give 176400 bytes a
    // second.
    EXPECT_EQ(f.avgBytesPerSec, 4 * c.rate);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.extraSize, 0);
    EXPECT_EQ(state->WaveHeader.data, &state->SampleBuffer[0]);
    // 16384 bytes are 8192 16-bit samples, which are elements 0..8191 of SampleBuffer.
    EXPECT_EQ(state->WaveHeader.bufferLength, 16384u);
    EXPECT_EQ(state->WaveHeader.flags, 0u);
    EXPECT_TRUE(engine.capturing());
    EXPECT_NE(state->WaveInHandle, 0);
    EXPECT_EQ(state->FreqSum, 0);
    EXPECT_EQ(state->FreqCount, 0);
    EXPECT_EQ(panel.backColor(PanelElement::Label2), kLampDullRed);
    EXPECT_TRUE(panel.messages.empty());
  }
  // Each of the three cases focuses the panel once.
  EXPECT_EQ(panel.focusCount, 3);
}

TEST_F(CaptureEngineTest, EveryFilledBufferGetsOneCycleBetweenTwoYieldsThenGoesBack) {
  // Element 8192 lies just past the device's buffer. It is zeroed here so that any write beyond
  // the buffer would show.
  state->SampleBuffer[8192] = 0;
  engine.startCapture();
  EXPECT_EQ(panel.yieldCount, 0);  // START returns at once: nothing waits for the device

  EXPECT_EQ(input.deliverUpTo(3), 3);

  EXPECT_EQ(cycleFirstSample, (std::vector<int>{1, 2, 3}));
  // Three buffers, each with its three yields, give 9 yields.
  EXPECT_EQ(panel.yieldCount, 3 * kYieldsPerPass);
  EXPECT_EQ(count("add"), 4);  // the first hand-over and one after every cycle
  EXPECT_TRUE(input.holdsBuffer());
  EXPECT_EQ(maxDepth, 1);
  // The device only ever receives elements 0..8191.
  EXPECT_EQ(state->SampleBuffer[8191], 3);
  EXPECT_EQ(state->SampleBuffer[8192], 0);
}

TEST_F(CaptureEngineTest, AFailedOpenTellsTheOperatorAndChangesNothingElse) {
  struct Case {
    const char* what;
    bool refuse;
    int32_t deviceId;
  };
  // One case has the device refuse the open. The other asks for device 5, which the fake's list
  // does not contain.
  for (const Case c : {Case{"device refuses", true, 0}, Case{"no such device", false, 5}}) {
    SCOPED_TRACE(c.what);
    panel.messages.clear();
    input.refuseOpen = c.refuse;
    state->DeviceId = c.deviceId;
    state->FreqSum = 50;
    state->FreqCount = 2;

    engine.startCapture();

    ASSERT_EQ(panel.messages.size(), 1u);
    EXPECT_EQ(panel.messages[0].text, "Wave input device didn't open!");
    EXPECT_EQ(panel.messages[0].caption, "Error");
    EXPECT_EQ(panel.messages[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(engine.capturing());
    // A value of -1 is the fake's answer for a colour that was never set.
    EXPECT_EQ(panel.backColor(PanelElement::Label2), -1);  // the lamp was never touched
    EXPECT_EQ(state->FreqSum, 50);
    EXPECT_EQ(state->FreqCount, 2);
    EXPECT_EQ(count("add"), 0);
    EXPECT_EQ(panel.focusCount, 0);
  }
}

TEST_F(CaptureEngineTest, StopClosesTheDeviceAndIsHarmlessWhileStopped) {
  engine.startCapture();
  engine.stopCapture();
  EXPECT_EQ(input.calls, (std::vector<std::string>{"open 0 44100", "add", "reset", "close"}));
  EXPECT_FALSE(engine.capturing());
  EXPECT_EQ(state->WaveInHandle, 0);
  EXPECT_EQ(panel.backColor(PanelElement::Label2), kLampBlack);
  // After the stop no buffer is with the device, so a delivery finds nothing to fill.
  EXPECT_FALSE(input.deliver());

  engine.stopCapture();
  EXPECT_EQ(input.calls.size(), 4u);
  EXPECT_EQ(state->WaveInHandle, 0);
  EXPECT_EQ(panel.backColor(PanelElement::Label2), kLampBlack);
  EXPECT_TRUE(panel.messages.empty());
  EXPECT_TRUE(cycleFirstSample.empty());
}

// A second START while the device is open neither reopens nor resets it. Together with the first
// buffer, the two later deliveries make three cycles.
TEST_F(CaptureEngineTest, StartWhileCapturingKeepsTheOpenDevice) {
  engine.startCapture();
  input.deliver();
  engine.startCapture();
  EXPECT_EQ(count("open 0 44100"), 1);
  EXPECT_EQ(count("reset"), 0);
  EXPECT_EQ(input.deliverUpTo(2), 2);
  EXPECT_EQ(cycleFirstSample.size(), 3u);
  EXPECT_EQ(maxDepth, 1);
}

TEST_F(CaptureEngineTest, StopAtAYieldLetsThatCycleFinishAndHandsNothingOver) {
  for (int yieldInPass : {1, 2, 3}) {  // before the cycle, inside it, after it
    SCOPED_TRACE(yieldInPass);
    cycleFirstSample.clear();
    input.calls.clear();
    panel.yieldCount = 0;
    engine.startCapture();
    // The index kYieldsPerPass + yieldInPass (4, 5 or 6) falls in the second pass, because
    // yieldCount was reset for this case.
    panel.atYield[kYieldsPerPass + yieldInPass] = [&] { engine.stopCapture(); };

    // Only 2 of the 5 deliveries happen: the second cycle still runs to its end, but no buffer is
    // handed over after it.
    EXPECT_EQ(input.deliverUpTo(5), 2);

    EXPECT_EQ(cycleFirstSample, (std::vector<int>{1, 2}));
    EXPECT_EQ(input.delivered, 2);
    EXPECT_EQ(count("add"), 2);
    EXPECT_FALSE(engine.capturing());
    EXPECT_EQ(panel.backColor(PanelElement::Label2), kLampBlack);
    // Reset so the next case's check of 2 deliveries counts only its own.
    input.delivered = 0;
  }
}

TEST_F(CaptureEngineTest, AModeKeyWhileCapturingReopensAtTheNewRateAndCyclesGoOn) {
  for (int yieldInPass : {1, 2, 3}) {
    SCOPED_TRACE(yieldInPass);
    engine.stopCapture();
    state->LowFreqMode = 0;
    input.calls.clear();
    input.delivered = 0;
    cycleFirstSample.clear();
    cycleRate.clear();
    panel.yieldCount = 0;
    bool closedAtTheRestartsYield = false;
    engine.startCapture();
    // The hook fires at a yield of the first pass, while the buffer recorded at 44100 is being
    // processed.
    panel.atYield[yieldInPass] = [&] {
      state->LowFreqMode = 1;  // the LF key sets its mode, then restarts capture
      // This is scheduled for the next yield, the restart's own, and records whether the device is
      // already closed there.
      panel.atYield[panel.yieldCount + 1] = [&] { closedAtTheRestartsYield = !input.isOpen(); };
      restartCapture(engine, panel);
      input.deliver();  // nothing is with the device while the interrupted pass runs
    };

    // One delivery comes before the restart at 44100 and two come after it at 11025.
    EXPECT_EQ(input.deliverUpTo(3), 3);

    EXPECT_TRUE(closedAtTheRestartsYield);
    EXPECT_EQ(input.calls, (std::vector<std::string>{"open 0 44100", "add", "reset", "close",
                                                     "open 0 11025", "add", "add", "add"}));
    // Restarted before its cycle, the first buffer (recorded at 44100) is never measured;
    // restarted later, the interrupted cycle finishes. Then the cycles go on at the new rate.
    if (yieldInPass == 1) {
      // At yield 1 the cycle had not begun, so buffer 1 is dropped and only buffers 2 and 3 are
      // measured.
      EXPECT_EQ(cycleFirstSample, (std::vector<int>{2, 3}));
      EXPECT_EQ(cycleRate, (std::vector<uint32_t>{11025, 11025}));
    } else {
      EXPECT_EQ(cycleFirstSample, (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(cycleRate, (std::vector<uint32_t>{44100, 11025, 11025}));
    }
    EXPECT_EQ(maxDepth, 1);
    EXPECT_TRUE(engine.capturing());
    EXPECT_EQ(panel.backColor(PanelElement::Label2), kLampDullRed);
  }
}

// A mode key whose restart cannot open the device: capture stops with the message, and the
// buffer recorded at the old rate is not measured in the new mode either.
TEST_F(CaptureEngineTest, ARestartThatCannotOpenMeasuresNothingOfTheOldBuffer) {
  engine.startCapture();
  panel.atYield[1] = [&] {
    state->LowFreqMode = 1;
    input.refuseOpen = true;
    restartCapture(engine, panel);
  };

  // The refused reopen stops capture, so only the first buffer is ever delivered.
  EXPECT_EQ(input.deliverUpTo(3), 1);

  EXPECT_TRUE(cycleFirstSample.empty());
  EXPECT_FALSE(engine.capturing());
  ASSERT_EQ(panel.messages.size(), 1u);
  EXPECT_EQ(panel.messages[0].text, "Wave input device didn't open!");
}

// A 1000 Hz tone, measured by the real cycle with AVE Fr and LOCK on, while a mode key restarts
// capture at a yield point of the pass: no reading of the buffer recorded at the old rate may
// reach the average, which after two buffers of the new capture holds 1000 Hz.
TEST_F(CaptureEngineTest, NoReadingOfABufferRecordedBeforeARestartStaysInTheAverage) {
  struct Case {
    const char* what;
    int16_t traditionalBefore, lowFreqBefore;
    void (*key)(InstrumentState&, WindowServices&);
    int yieldInPass;
    double rateBefore, rateAfter;
  };
  // Mode pairs are (TraditionalMode, LowFreqMode). The key moves the rate between 44100 and 11025,
  // so the rate of the first buffer differs from that of the next two.
  const Case cases[] = {
      {"FFT to LF before the cycle", 0, 0, pressLfKey, 1, 44100, 11025},
      {"LF to traditional before the cycle", 0, 1, pressLfKey, 1, 11025, 44100},
      {"traditional to LF at the counting yield", 1, 0, pressLfKey, 2, 44100, 11025},
      {"FFT to LF at the averaging yield", 0, 0, pressLfKey, 2, 44100, 11025},
      {"LF to FFT after the frequency readout", 0, 1, pressFftKey, 3, 11025, 44100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindowServices tonePanel;
    FakeAudioInput toneInput;
    auto s = std::make_unique<InstrumentState>();
    s->SplitLength = 16384;
    s->LevelPkpk = 1;
    s->TraditionalMode = c.traditionalBefore;
    s->LowFreqMode = c.lowFreqBefore;
    s->AveFreqOn = 1;
    s->LockOn = 1;
    BuildWindowTable(*s);
    auto toneFft = std::make_unique<AudioFFT>();
    toneFft->InitFFT();
    tonePanel.texts[PanelElement::Text2] = "30";
    tonePanel.texts[PanelElement::Text3] = "2";
    CaptureEngine real(toneInput, *s, *toneFft, tonePanel);
    // A buffer recorded at one rate but read at the other would give a wrong reading. For example,
    // 1000 Hz recorded at 44100 and read as 11025 reads 250 Hz, and recorded at 11025 and read as
    // 44100 reads 4000 Hz.
    toneInput.prepared = {tone(1000, c.rateBefore), tone(1000, c.rateAfter),
                          tone(1000, c.rateAfter)};
    real.startCapture();
    tonePanel.atYield[c.yieldInPass] = [&] {
      c.key(*s, tonePanel);
      restartCapture(real, tonePanel);
    };

    EXPECT_EQ(toneInput.deliverUpTo(3), 3);

    // Only the two buffers recorded after the restart may be counted, so the average stays near
    // 1000.
    EXPECT_EQ(s->FreqCount, 2);
    EXPECT_NEAR(s->FreqAverage, 1000, 5);
    EXPECT_NEAR(std::stod(tonePanel.shown(PanelElement::Label36)), 1000, 5);
  }
}

TEST_F(CaptureEngineTest, AModeKeyWhileIdleRestartsAtOnceAndStartsAStoppedCapture) {
  // Stopped, the restart yields once and then starts capture.
  restartCapture(engine, panel);  // stopped: the key starts capture
  EXPECT_EQ(input.calls, (std::vector<std::string>{"open 0 44100", "add"}));
  EXPECT_EQ(panel.yieldCount, 1);

  state->LowFreqMode = 1;
  restartCapture(engine, panel);  // capturing, the buffer with the device
  EXPECT_EQ(input.calls, (std::vector<std::string>{"open 0 44100", "add", "reset", "close",
                                                   "open 0 11025", "add"}));
  EXPECT_EQ(input.deliverUpTo(2), 2);
  EXPECT_EQ(cycleRate, (std::vector<uint32_t>{11025, 11025}));
}

TEST_F(CaptureEngineTest, AFailingDeviceStopsCaptureWithAMessage) {
  engine.startCapture();
  input.deliver();
  input.fail("Wave input device stopped delivering sound.");

  ASSERT_EQ(panel.messages.size(), 1u);
  EXPECT_EQ(panel.messages[0].text, "Wave input device stopped delivering sound.");
  EXPECT_EQ(panel.messages[0].icon, MessageIcon::Warning);
  // The caption differs from the open failure's "Error".
  EXPECT_EQ(panel.messages[0].caption, "Tavik_Counter");
  EXPECT_FALSE(engine.capturing());
  EXPECT_FALSE(input.isOpen());
  EXPECT_EQ(panel.backColor(PanelElement::Label2), kLampBlack);

  // Once capture has stopped, a further failure adds no message.
  input.fail("again");  // a late report after the stop
  EXPECT_EQ(panel.messages.size(), 1u);
}

TEST_F(CaptureEngineTest, AFailureReportedAtAYieldEndsCaptureAfterTheCycle) {
  engine.startCapture();
  // Yield 2 lies inside the first cycle, so that cycle finishes, and then capture ends without
  // handing the buffer back.
  panel.atYield[2] = [&] { input.fail("Wave input device was removed."); };
  input.deliverUpTo(3);
  EXPECT_EQ(cycleFirstSample.size(), 1u);
  EXPECT_EQ(panel.messages.size(), 1u);
  EXPECT_FALSE(engine.capturing());
  EXPECT_FALSE(input.holdsBuffer());
}

TEST_F(CaptureEngineTest, NothingRunsAfterTheProgramEndedAtAYield) {
  for (int yieldInPass : {1, 2, 3}) {
    SCOPED_TRACE(yieldInPass);
    FakeWindowServices endingPanel;
    FakeAudioInput endingInput;
    int cycles = 0;
    CaptureEngine ending(endingInput, *state, fft, endingPanel,
                         [&](InstrumentState&, AudioFFT&, WindowServices& p) {
                           ++cycles;
                           return p.yield();
                         });
    // The state is shared with the fixture's engine, and each case starts with no input handle.
    state->WaveInHandle = 0;
    ending.startCapture();
    endingPanel.atYield[yieldInPass] = [&] { endingPanel.endProgram(); };

    EXPECT_EQ(endingInput.deliverUpTo(3), 1);

    // If the program ends at yield 1, the cycle never runs. If it ends later, the one cycle
    // finishes, and no yield follows the end.
    EXPECT_EQ(cycles, yieldInPass == 1 ? 0 : 1);
    EXPECT_EQ(endingPanel.yieldCount, yieldInPass);
    EXPECT_EQ(std::count(endingInput.calls.begin(), endingInput.calls.end(), "add"), 1);
  }
}

TEST_F(CaptureEngineTest, ARestartDoesNotStartWhenTheProgramEndedAtItsYield) {
  engine.startCapture();
  panel.atYield[1] = [&] { panel.endProgram(); };
  restartCapture(engine, panel);
  // The restart closes the device, yields, and then does not reopen, because the program ended at
  // that yield.
  EXPECT_EQ(input.calls, (std::vector<std::string>{"open 0 44100", "add", "reset", "close"}));
  EXPECT_FALSE(engine.capturing());
}

}  // namespace
