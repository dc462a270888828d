// The instrument on a private sound server that ends in mid-capture: capture stops with one
// message, and once a sound server is back, START captures and measures again.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "audio/capture_engine.h"
#include "audio/device_list.h"
#include "audio/qt/qt_audio_input.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "support/fake_window_services.h"

namespace {

const std::string kScripts = std::string(TAVIK_SOURCE_DIR) + "/scripts/";

// A recording panel whose yield runs the Qt event loop, as the instrument's own does.
class EventLoopPanel : public FakeWindowServices {
 public:
  bool yield() override {
    QCoreApplication::processEvents();
    return FakeWindowServices::yield();
  }
};

// One private sound server with a 1000 Hz tone on its virtual microphone; its environment is
// this process's from the start on, so that Qt finds it.
class SoundServer {
 public:
  bool start() {
    const std::string command = kScripts + "pulse-start " + std::to_string(getpid());
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return false;
    char line[1024];
    while (std::fgets(line, sizeof line, out) != nullptr) {
      std::string text(line);  // export NAME='value'
      const auto eq = text.find('=');
      if (text.rfind("export ", 0) != 0 || eq == std::string::npos) continue;
      const std::string name = text.substr(7, eq - 7);
      std::string value = text.substr(eq + 1);
      while (!value.empty() && (value.back() == '\n' || value.back() == '\'')) value.pop_back();
      if (!value.empty() && value.front() == '\'') value.erase(0, 1);
      setenv(name.c_str(), value.c_str(), 1);
      if (name == "TAVIK_PULSE_DIR") folder_ = value;
    }
    if (pclose(out) != 0 || folder_.empty()) return false;
    tone_ = fork();
    if (tone_ == 0) {
      const std::string tone = kScripts + "pulse-tone";
      execl(tone.c_str(), tone.c_str(), "1000", "0.5", static_cast<char*>(nullptr));
      _exit(127);
    }
    return tone_ > 0 && std::system((kScripts + "pulse-settle").c_str()) == 0;
  }

  // Ends the server (and its tone) at once.
  void stop() {
    if (tone_ > 0) {
      kill(tone_, SIGTERM);
      waitpid(tone_, nullptr, 0);
      tone_ = -1;
    }
    if (!folder_.empty()) {
      std::system((kScripts + "pulse-stop '" + folder_ + "'").c_str());
      folder_.clear();
    }
  }

  ~SoundServer() { stop(); }

 private:
  std::string folder_;
  pid_t tone_ = -1;
};

// Runs the event loop until `done` holds or `ms` have passed, idling between events.
bool runUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;  // an event at least every 20 ms, so that the wait below always returns
  wake.start(20);
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

int virtualMicrophone(QtAudioInput& input) {
  for (int d = 0; d < input.deviceCount(); ++d) {
    if (input.deviceName(d) == "Virtual microphone") return d;
  }
  return -1;
}

TEST(SoundServerEnd, CaptureStopsWithOneMessageAndStartsAgainOnceAServerIsBack) {
  SoundServer first;
  ASSERT_TRUE(first.start());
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
    return runUntil([&] { return bins.count(panel.shown(PanelElement::Label36)) == 1; }, 4000);
  };
  engine.startCapture();
  ASSERT_TRUE(engine.capturing());
  ASSERT_TRUE(measuresTheTone());

  first.stop();  // the sound server ends in mid-capture
  EXPECT_TRUE(runUntil([&] { return !engine.capturing(); }, 6000));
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
  ASSERT_TRUE(second.start());
  QElapsedTimer clock;
  clock.start();
  while (!engine.capturing() && clock.elapsed() < 15000) {
    runUntil([] { return false; }, 500);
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
