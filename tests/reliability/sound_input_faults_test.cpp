// Sound-input faults on the fake input, through the real measurement cycle: a device that never
// delivers, delivers and then stops, vanishes in mid-capture, refuses to open or refuses the
// format. Each ends in one message and a stopped instrument, which starts again and measures
// once the device is back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "audio/capture_engine.h"
#include "audio/capture_restart.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "counter/counter_keys.h"
#include "support/fake_audio_input.h"
#include "support/fake_window_services.h"

namespace {

// A fake input that can also refuse a sample rate, as a device that does not take the format.
class FaultyInput : public FakeAudioInput {
 public:
  std::set<uint32_t> refusedRates;

  bool open(int index, const WaveFormatRecord& format) override {
    if (refusedRates.count(format.samplesPerSec) != 0) {
      calls.push_back("refused " + std::to_string(format.samplesPerSec));
      return false;
    }
    return FakeAudioInput::open(index, format);
  }
};

// A 1000 Hz tone at half scale on both channels, one buffer of 4096 frames at 44100 samples/s.
std::vector<int16_t> toneBuffer() {
  std::vector<int16_t> samples(kBufferSamples);
  for (int k = 0; k < kBufferFrames; ++k) {
    const double x = 16384 * std::sin(2 * std::numbers::pi * 1000.0 * k / 44100.0);
    samples[2 * k] = samples[2 * k + 1] = static_cast<int16_t>(std::lround(x));
  }
  return samples;
}

const std::set<std::string> kToneReadouts = {"998.6", "1001.3"};
constexpr const char* kStopped = "Wave input device stopped delivering sound.";
constexpr const char* kRemoved = "Wave input device was removed.";
constexpr const char* kNotOpened = "Wave input device didn't open!";

class SoundInputFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    fft->InitFFT();
    BuildWindowTable(*state);
    prepareRecord(*state);
    panel.texts[PanelElement::Text2] = "30";
    panel.texts[PanelElement::Text3] = "2";
  }

  // Delivers `count` tone buffers; true when each gave a cycle that showed the tone.
  bool measureTone(int count) {
    for (int i = 0; i < count; ++i) {
      input.prepared.push_back(toneBuffer());
      panel.texts[PanelElement::Label36] = "";
      if (!input.deliver()) return false;
      if (kToneReadouts.count(panel.shown(PanelElement::Label36)) == 0) return false;
    }
    return true;
  }

  // The instrument stopped with exactly the messages given, the device closed, the lamp black.
  void expectStoppedWith(const std::vector<std::string>& texts) {
    EXPECT_FALSE(engine.capturing());
    EXPECT_FALSE(input.isOpen());
    EXPECT_FALSE(input.holdsBuffer());
    EXPECT_NE(panel.backColor(PanelElement::Label2), kLampDullRed);
    std::vector<std::string> shown;
    for (const auto& m : panel.messages) shown.push_back(m.text);
    EXPECT_EQ(shown, texts);
    panel.messages.clear();
  }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  std::unique_ptr<AudioFFT> fft = std::make_unique<AudioFFT>();
  FakeWindowServices panel;
  FaultyInput input;
  CaptureEngine engine{input, *state, *fft, panel};
};

TEST_F(SoundInputFaults, ADeviceThatNeverDeliversIsStoppedByItsWatchdogAndStartsAgain) {
  engine.startCapture();
  ASSERT_TRUE(input.holdsBuffer());
  input.fail(kStopped);  // the input's watchdog: no buffer in its time
  expectStoppedWith({kStopped});

  engine.startCapture();
  EXPECT_TRUE(measureTone(3));
  EXPECT_TRUE(panel.messages.empty());
}

TEST_F(SoundInputFaults, ADeviceThatStopsAfterDeliveringIsStoppedAndStartsAgain) {
  engine.startCapture();
  ASSERT_TRUE(measureTone(3));
  input.fail(kStopped);
  expectStoppedWith({kStopped});
  EXPECT_FALSE(input.deliver());  // nothing more is measured while stopped

  engine.startCapture();
  EXPECT_TRUE(measureTone(3));
}

TEST_F(SoundInputFaults, ADeviceThatVanishesInMidCaptureIsRefusedUntilItIsBack) {
  for (int yield : {0, 1, 2, 3}) {  // while it holds the buffer, or at a yield of a pass
    SCOPED_TRACE(yield);
    input.devices = {std::string("Fake input")};
    engine.startCapture();
    ASSERT_TRUE(measureTone(2));
    const auto vanish = [&] {
      input.devices.clear();
      input.fail(kRemoved);
    };
    if (yield == 0) {
      vanish();
    } else {
      panel.atYield[panel.yieldCount + yield] = vanish;
      input.prepared.push_back(toneBuffer());
      EXPECT_TRUE(input.deliver());  // the cycle of that buffer still ends
    }
    expectStoppedWith({kRemoved});

    engine.startCapture();  // START while the device is away
    expectStoppedWith({kNotOpened});

    input.devices = {std::string("Fake input")};  // the device is back
    engine.startCapture();
    EXPECT_TRUE(measureTone(3));
    EXPECT_TRUE(panel.messages.empty());
    engine.stopCapture();
  }
}

TEST_F(SoundInputFaults, ADeviceThatRefusesToOpenIsToldAndOpensOnceItIsBack) {
  input.refuseOpen = true;
  engine.startCapture();
  engine.startCapture();  // every START tries again, with its own message
  expectStoppedWith({kNotOpened, kNotOpened});

  input.refuseOpen = false;
  engine.startCapture();
  EXPECT_TRUE(measureTone(3));
  EXPECT_TRUE(panel.messages.empty());
}

TEST_F(SoundInputFaults, ADeviceThatRefusesTheFormatIsToldAndTheOtherModeStillRuns) {
  input.refusedRates = {11025};
  engine.startCapture();
  ASSERT_TRUE(measureTone(1));

  pressLfKey(*state, panel);  // LF opens at 11025 samples/s, which this device refuses
  restartCapture(engine, panel);
  EXPECT_EQ(input.calls.back(), "refused 11025");
  expectStoppedWith({kNotOpened});

  pressFftKey(*state, panel);  // back to a rate the device takes
  restartCapture(engine, panel);
  EXPECT_TRUE(engine.capturing());
  EXPECT_TRUE(measureTone(3));

  input.refusedRates.clear();  // or the device learns the format: LF starts
  pressLfKey(*state, panel);
  restartCapture(engine, panel);
  EXPECT_TRUE(engine.capturing());
  EXPECT_EQ(state->WaveFormat.samplesPerSec, 11025u);
  EXPECT_TRUE(panel.messages.empty());
}

}  // namespace
