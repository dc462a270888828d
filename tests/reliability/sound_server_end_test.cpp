// The instrument on a private sound server that ends in mid-capture: capture stops with one
// message, and once a sound server is back, START captures and measures again.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "audio/capture_engine.h"
#include "audio/device_list.h"
#include "audio/qt/qt_audio_input.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "support/event_loop_panel.h"
#include "support/fake_window_services.h"
#include "support/sound_server.h"

namespace {

// A private sound server with a 1000 Hz tone that goes when the test ends, however it ends.
struct SoundServer : PrivateSoundServer {
  ~SoundServer() { stop(); }
};

int virtualMicrophone(QtAudioInput& input) {
  for (int d = 0; d < input.deviceCount(); ++d) {
    if (input.deviceName(d) == "Virtual microphone") return d;
  }
  return -1;
}

TEST(SoundServerEnd, CaptureStopsWithOneMessageAndStartsAgainOnceAServerIsBack) {
  SoundServer first;
  ASSERT_NO_FATAL_FAILURE(first.start());
  static int argc = 1;
  static char name[] = "reliability_tests";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  auto state = std::make_unique<InstrumentState>();
  auto fft = std::make_unique<AudioFFT>();
  EventLoopPanel panel;
  QtAudioInput input;
  CaptureEngine engine(input, *state, *fft, panel);
  const StartupSteps steps{
      .initDevices = [&] { return InitDevices(input, panel); },
      .initFft = [&] { fft->InitFFT(); },
      .buildWindowTable = [&] { BuildWindowTable(*state); },
  };
  ASSERT_TRUE(runStartupSequence(*state, panel, steps, "/nonexistent/no-settings.ini"));
  state->DeviceId = virtualMicrophone(input);
  ASSERT_GE(state->DeviceId, 0);

  const std::set<std::string> bins = {"1001.3", "998.6"};
  const auto measuresTheTone = [&] {
    panel.texts[PanelElement::Label36] = "";
    return runEventLoopUntil([&] { return bins.count(panel.shown(PanelElement::Label36)) == 1; },
                             4000);
  };
  engine.startCapture();
  ASSERT_TRUE(engine.capturing());
  ASSERT_TRUE(measuresTheTone());

  first.stop();  // the sound server ends in mid-capture
  EXPECT_TRUE(runEventLoopUntil([&] { return !engine.capturing(); }, 6000));
  ASSERT_EQ(panel.messages.size(), 1u);
  const std::set<std::string> reasons = {
      "Wave input device was removed.", "Wave input device stopped delivering sound.",
      "Wave input device failed.", "Wave input device reported a read error.",
      "Wave input device could not be started."};
  EXPECT_EQ(reasons.count(panel.messages[0].text), 1u) << panel.messages[0].text;
  EXPECT_EQ(panel.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(panel.backColor(PanelElement::Label2), kLampBlack);
  panel.messages.clear();

  // A sound server is back. Qt Multimedia finds it when it next connects, a few seconds on;
  // until then START tells the operator that the device did not open, as often as it is pressed.
  SoundServer second;
  ASSERT_NO_FATAL_FAILURE(second.start());
  QElapsedTimer clock;
  clock.start();
  while (!engine.capturing() && clock.elapsed() < 15000) {
    runEventLoopUntil([] { return false; }, 500);
    state->DeviceId = virtualMicrophone(input);
    engine.startCapture();
  }
  ASSERT_TRUE(engine.capturing()) << "capture did not start again on the new server";
  for (const auto& message : panel.messages) {
    EXPECT_EQ(message.text, "Wave input device didn't open!");
  }
  panel.messages.clear();
  EXPECT_TRUE(measuresTheTone()) << "frequency display: " << panel.shown(PanelElement::Label36);
  engine.stopCapture();
  EXPECT_TRUE(panel.messages.empty());
}

}  // namespace
