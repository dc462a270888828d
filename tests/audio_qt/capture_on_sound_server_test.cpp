// The instrument on a real sound input: a private sound server whose virtual microphone hears a
// 1000 Hz tone at half scale on both channels, captured through Qt Multimedia.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTime>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "audio/capture_engine.h"
#include "audio/capture_restart.h"
#include "audio/device_list.h"
#include "audio/high_resolution_counter.h"
#include "audio/qt/qt_audio_input.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "counter/counter_keys.h"
#include "datalog/data_log.h"
#include "support/event_loop_panel.h"
#include "support/fake_window_services.h"
#include "support/sound_server.h"
#include "support/temp_folder.h"

namespace {

class SoundServerCapture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(server_.start());
    static int argc = 1;
    static char name[] = "audio_qt_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QCoreApplication(argc, argv);
  }

  static void TearDownTestSuite() { server_.stop(); }

  // Starts the instrument as the program does, on the virtual microphone.
  void SetUp() override {
    const StartupSteps steps{
        .initDevices = [this] { return InitDevices(input, panel); },
        .initFft = [this] { fft.InitFFT(); },
        .buildWindowTable = [this] { BuildWindowTable(*state); },
    };
    ASSERT_TRUE(runStartupSequence(*state, panel, steps, server_.dir() + "/no-settings.ini"));
    state->DeviceId = -1;
    for (int d = 0; d < input.deviceCount(); ++d) {
      if (input.deviceName(d) == "Virtual microphone") state->DeviceId = d;
    }
    ASSERT_GE(state->DeviceId, 0);
  }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  AudioFFT fft;
  EventLoopPanel panel;
  QtAudioInput input;
  CaptureEngine engine{input, *state, fft, panel};

  static inline PrivateSoundServer server_;
  static inline QCoreApplication* app_ = nullptr;
};

TEST_F(SoundServerCapture, StartReadsTheTonesFrequencyAndLevel) {
  // 1000 Hz falls between the bins of 44100 / 16384 Hz at 998.6 and 1001.3.
  const std::set<std::string> bins = {"1001.3", "998.6"};
  engine.startCapture();
  ASSERT_TRUE(engine.capturing());

  EXPECT_TRUE(
      runEventLoopUntil([&] { return bins.count(panel.shown(PanelElement::Label36)) == 1; }, 2000))
      << "frequency display: " << panel.shown(PanelElement::Label36);
  // Half scale peak to peak (about 32767 counts) on the voltmeter's scale.
  const double millivolts = std::atof(panel.shown(PanelElement::Label37).c_str());
  EXPECT_NEAR(millivolts, 682, 3) << "level display: " << panel.shown(PanelElement::Label37);
  EXPECT_EQ(panel.shown(PanelElement::Label23), "mV");
  EXPECT_TRUE(panel.messages.empty());

  engine.stopCapture();
  EXPECT_FALSE(engine.capturing());
  EXPECT_EQ(panel.backColor(PanelElement::Label2), kLampBlack);
}

TEST_F(SoundServerCapture, TheLfKeyReopensAtTheLowRateAndNarrowsTheBins) {
  // Bins of 11025 / 16384 Hz: 999.9 and its neighbours.
  const std::set<std::string> bins = {"999.3", "999.9", "1000.6"};
  engine.startCapture();
  ASSERT_TRUE(runEventLoopUntil([&] { return !panel.shown(PanelElement::Label36).empty(); }, 2000));

  pressLfKey(*state, panel);
  restartCapture(engine, panel);
  EXPECT_EQ(state->WaveFormat.samplesPerSec, 11025u);
  ASSERT_TRUE(engine.capturing());

  EXPECT_TRUE(
      runEventLoopUntil([&] { return bins.count(panel.shown(PanelElement::Label36)) == 1; }, 3000))
      << "frequency display: " << panel.shown(PanelElement::Label36);
  engine.stopCapture();
  EXPECT_TRUE(panel.messages.empty());
}

// Two callers at once, as two remote clients: one presses mode keys, the other stops and starts
// capture, each as often as the event loop turns. The sound server's source handles pending
// events while it is destroyed, so the other caller comes in just then. Capture comes through
// whole, and measures the tone once the callers are done.
TEST_F(SoundServerCapture, ModeKeysAndStopStartFromTwoCallersLeaveCaptureWhole) {
  engine.startCapture();
  ASSERT_TRUE(runEventLoopUntil([&] { return !panel.shown(PanelElement::Label36).empty(); }, 2000));
  int modeKeys = 0;
  int stopsAndStarts = 0;
  QTimer modeCaller;
  QObject::connect(&modeCaller, &QTimer::timeout, [&] {
    (++modeKeys % 2 != 0 ? pressLfKey : pressFftKey)(*state, panel);
    restartCapture(engine, panel);
  });
  QTimer captureCaller;
  QObject::connect(&captureCaller, &QTimer::timeout, [&] {
    if (++stopsAndStarts % 2 != 0) {
      engine.stopCapture();
    } else {
      engine.startCapture();
    }
  });
  modeCaller.start(0);
  captureCaller.start(0);
  runEventLoopUntil([] { return false; }, 3000);
  modeCaller.stop();
  captureCaller.stop();
  EXPECT_GT(modeKeys, 20);
  EXPECT_GT(stopsAndStarts, 20);

  pressFftKey(*state, panel);
  restartCapture(engine, panel);
  ASSERT_TRUE(engine.capturing());
  const std::set<std::string> bins = {"1001.3", "998.6"};
  panel.texts[PanelElement::Label36] = "";
  EXPECT_TRUE(
      runEventLoopUntil([&] { return bins.count(panel.shown(PanelElement::Label36)) == 1; }, 3000))
      << "frequency display: " << panel.shown(PanelElement::Label36);
  for (const auto& message : panel.messages) ADD_FAILURE() << message.text;
  engine.stopCapture();
}

TEST_F(SoundServerCapture, ASilencedDeviceStopsCaptureWithAMessage) {
  engine.startCapture();
  ASSERT_TRUE(runEventLoopUntil([&] { return !panel.shown(PanelElement::Label36).empty(); }, 2000));

  // The server stops the virtual microphone: no more sound reaches the instrument.
  ASSERT_EQ(std::system("pactl suspend-source tavik_mic 1"), 0);
  const bool stopped = runEventLoopUntil([&] { return !engine.capturing(); }, 4000);
  ASSERT_EQ(std::system("pactl suspend-source tavik_mic 0"), 0);

  EXPECT_TRUE(stopped);
  ASSERT_EQ(panel.messages.size(), 1u);
  EXPECT_EQ(panel.messages[0].text, "Wave input device stopped delivering sound.");
  EXPECT_EQ(panel.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(panel.backColor(PanelElement::Label2), kLampBlack);
}

TEST_F(SoundServerCapture, ALogOfFiveSecondsHoldsALineEverySecond) {
  TempFolder folder;
  const std::string logPath = folder.file("tone log.txt");
  QTimer timer1;  // the panel's one-second tick
  QObject::connect(&timer1, &QTimer::timeout, [this] { logTimerTick(*state); });
  timer1.start(1000);

  engine.startCapture();
  ASSERT_TRUE(runEventLoopUntil([&] { return !panel.shown(PanelElement::Label36).empty(); }, 2000));
  panel.inputAnswers.push_back("1");
  panel.saveAnswers.push_back({logPath, 0, ""});
  pressStartLogKey(*state, panel);
  runEventLoopUntil([] { return false; }, 4500);
  pressEndLogKey(*state, panel);
  engine.stopCapture();

  const std::string bytes = readFileBytes(logPath);
  const std::string header = "Frequency, Level, Time\r\n";
  ASSERT_EQ(bytes.substr(0, header.size()), header);
  int lines = 0;
  for (std::size_t at = header.size(); at < bytes.size(); ++lines) {
    const std::size_t end = bytes.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    const std::string line = bytes.substr(at, end - at);
    const std::string frequency = line.substr(0, line.find(','));
    EXPECT_TRUE(frequency == "1001.3" || frequency == "998.6") << line;
    at = end + 2;
  }
  EXPECT_GE(lines, 4) << bytes;
  EXPECT_LE(lines, 6) << bytes;
  EXPECT_TRUE(panel.messages.empty());
}

// Every frame the sound card delivers reaches the high-resolution counter's ring without a gap
// while capture runs, and it reads the tone that the sound server's clock made.
TEST_F(SoundServerCapture, EveryDeliveredFrameReachesTheHighResolutionCounter) {
  HighResolutionCounter hires;
  hires.setOn(true);
  input.setFrameListener(&hires.frameListener());
  engine.startCapture();
  ASSERT_TRUE(runEventLoopUntil([&] { return hires.ring().endIndex() > 0; }, 3000));
  const uint64_t gaps = hires.ring().gapCount();
  const uint64_t runStart = hires.ring().runStart();
  QElapsedTimer clock;
  clock.start();
  runEventLoopUntil([] { return false; }, 2500);
  const double seconds = clock.elapsed() / 1000.0;
  hires.update(*state);
  engine.stopCapture();

  EXPECT_EQ(hires.ring().gapCount(), gaps + 1) << "no gap but the stop";
  EXPECT_EQ(hires.ring().runStart(), hires.ring().endIndex());
  const double frames = static_cast<double>(hires.ring().endIndex() - runStart);
  EXPECT_NEAR(frames / 44100, seconds, 0.3) << "frames in the ring over " << seconds << " s";
  ASSERT_TRUE(hires.uncorrectedHertz());
  EXPECT_NEAR(*hires.uncorrectedHertz(), 1000, 1e-3);
  input.setFrameListener(nullptr);
}

}  // namespace
