// The sound output on a real sound server: a tone played into a null sink of its own is heard
// by the instrument through that sink's monitor, and the sink's removal mid-play ends the
// playing with a failure, never a hang.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>

#include "audio/capture_engine.h"
#include "audio/device_list.h"
#include "audio/qt/qt_audio_input.h"
#include "audio/qt/qt_audio_output.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "support/event_loop_panel.h"
#include "support/sound_server.h"

namespace {

// A sine of `hertz` at `amplitude` (1 = full scale) on every channel, phase kept across calls.
class SineSource : public AudioOutputSource {
 public:
  SineSource(double hertz, double amplitude, double samplesPerSec)
      : step_(hertz / samplesPerSec), amplitude_(amplitude) {}
  void render(std::span<float> samples, int channels) override {
    for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(channels)) {
      const auto value = static_cast<float>(amplitude_ * std::sin(2 * std::numbers::pi * phase_));
      for (int c = 0; c < channels; ++c) samples[i + static_cast<std::size_t>(c)] = value;
      phase_ = std::fmod(phase_ + step_, 1.0);
    }
    ++renders;
  }
  int renders = 0;

 private:
  double step_;
  double amplitude_;
  double phase_ = 0;
};

class RecordingOutputListener : public AudioOutputListener {
 public:
  void outputFailed(std::string_view reason) override { failures.emplace_back(reason); }
  std::vector<std::string> failures;
};

// The number of the device of `name` in a list of `count`; nothing when there is none.
template <typename Device>
std::optional<int> deviceNamed(Device& device, const std::string& name) {
  for (int d = 0; d < device.deviceCount(); ++d) {
    if (device.deviceName(d) == name) return d;
  }
  return std::nullopt;
}

// Output "Test output", a null sink of its own, and its monitor as input "Output monitor".
class SoundServerOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(server_.start());
    static int argc = 1;
    static char name[] = "audio_qt_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
  }
  static void TearDownTestSuite() { server_.stop(); }

  void SetUp() override {
    sinkModule_ = loadModule(
        "module-null-sink sink_name=tavik_out rate=44100 channels=2 "
        "sink_properties=device.description=Test-output");
    ASSERT_GE(sinkModule_, 0);
    ASSERT_GE(loadModule("module-remap-source source_name=tavik_out_mic master=tavik_out.monitor "
                         "source_properties=device.description=Output-monitor"),
              0);
    // The device lists follow the server's changes from its event loop.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return deviceNamed(output, "Test-output") && deviceNamed(input, "Output-monitor"); },
        3000));
    output.setListener(&listener);
  }

  void TearDown() override {
    output.close();
    output.setListener(nullptr);
    if (sinkModule_ >= 0) unloadModule(sinkModule_);
  }

  // Loads a module into the server; its index, or -1.
  static int loadModule(const std::string& arguments) {
    FILE* out = popen(("pactl load-module " + arguments).c_str(), "r");
    if (out == nullptr) return -1;
    int index = -1;
    if (std::fscanf(out, "%d", &index) != 1) index = -1;
    return pclose(out) == 0 ? index : -1;
  }
  static bool unloadModule(int index) {
    return std::system(("pactl unload-module " + std::to_string(index)).c_str()) == 0;
  }

  QtAudioOutput output;
  QtAudioInput input;
  RecordingOutputListener listener;
  int sinkModule_ = -1;

  static inline PrivateSoundServer server_;
};

// Played at 48000 samples/s and heard at the instrument's 44100: the server converts, and the
// instrument reads the tone's frequency and level, not the other tone on the server.
TEST_F(SoundServerOutput, ATonePlayedOutIsReadBackByTheInstrument) {
  SineSource tone(440, 0.25, 48000);
  ASSERT_TRUE(output.open(*deviceNamed(output, "Test-output"), 48000, 2, tone));
  EXPECT_TRUE(output.playing());

  auto state = std::make_unique<InstrumentState>();
  AudioFFT fft;
  EventLoopPanel panel;
  const StartupSteps steps{
      .initDevices = [&] { return InitDevices(input, panel); },
      .initFft = [&] { fft.InitFFT(); },
      .buildWindowTable = [&] { BuildWindowTable(*state); },
  };
  ASSERT_TRUE(runStartupSequence(*state, panel, steps, server_.dir() + "/no-settings.ini"));
  state->DeviceId = *deviceNamed(input, "Output-monitor");
  CaptureEngine engine{input, *state, fft, panel};
  engine.startCapture();
  ASSERT_TRUE(engine.capturing());
  // Bins of 44100 / 16384 Hz next to 440 Hz: 438.7 and 441.4; a quarter of full scale is
  // about 341 mV peak to peak on the voltmeter's scale (half scale reads 682 mV).
  const auto frequency = [&] { return std::atof(panel.shown(PanelElement::Label36).c_str()); };
  const auto millivolts = [&] { return std::atof(panel.shown(PanelElement::Label37).c_str()); };
  // The first cycles may hear the stream start: wait for the level to settle.
  EXPECT_TRUE(runEventLoopUntil(
      [&] { return std::abs(frequency() - 440) < 2 && std::abs(millivolts() - 341) < 3; }, 4000))
      << "frequency " << panel.shown(PanelElement::Label36) << ", level "
      << panel.shown(PanelElement::Label37);
  engine.stopCapture();
  EXPECT_GT(tone.renders, 0);
  EXPECT_TRUE(output.playing());
  EXPECT_TRUE(listener.failures.empty());
  for (const auto& message : panel.messages) ADD_FAILURE() << message.text;
}

TEST_F(SoundServerOutput, TheDeviceRemovedMidPlayEndsThePlayingWithAFailure) {
  SineSource tone(1000, 0.5, 44100);
  ASSERT_TRUE(output.open(*deviceNamed(output, "Test-output"), 44100, 2, tone));
  ASSERT_TRUE(runEventLoopUntil([&] { return tone.renders > 0; }, 3000));

  ASSERT_TRUE(unloadModule(sinkModule_));
  sinkModule_ = -1;
  const int window = QtAudioOutput::kWatchdogMs + 1000;
  EXPECT_TRUE(runEventLoopUntil([&] { return !listener.failures.empty(); }, window));
  EXPECT_FALSE(output.playing());
  // Told once, and the source is asked for nothing more.
  const int renders = tone.renders;
  runEventLoopUntil([] { return false; }, 500);
  ASSERT_EQ(listener.failures.size(), 1u);
  EXPECT_TRUE(listener.failures[0].starts_with("Wave output device")) << listener.failures[0];
  EXPECT_EQ(tone.renders, renders);
}

TEST_F(SoundServerOutput, ADeviceThatIsNotThereOrAFormatOutOfRangeDoesNotOpen) {
  SineSource tone(1000, 0.5, 44100);
  EXPECT_FALSE(output.open(output.deviceCount(), 44100, 2, tone));
  EXPECT_FALSE(output.open(-1, 44100, 2, tone));
  EXPECT_FALSE(output.open(0, 44100, 3, tone));
  EXPECT_FALSE(output.open(0, 0, 2, tone));
  EXPECT_FALSE(output.playing());
  EXPECT_EQ(tone.renders, 0);
}

}  // namespace
