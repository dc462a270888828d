// The instrument's processor time while it captures, with the spectrum and trend windows open
// and with them closed: the front panel, the capture engine, the feed and the windows built as
// tavik-counter builds them, on the sound input named on the command line (scripts/
// measure-analysis-cpu runs it on the private sound server). Prints the share of one core over
// each measured stretch.
//   analysis_cpu [input name] [seconds] [window: both (default), Spectrum or Trend]

#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/capture_engine.h"
#include "audio/device_list.h"
#include "audio/measurement_cycle.h"
#include "audio/qt/qt_audio_input.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "counter/audio_fft.h"
#include "ui/analysis_windows.h"
#include "ui/front_panel.h"
#include "ui/qt_window_services.h"

namespace {

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The share of one core used over `seconds` of running the event loop.
double measureShare(int seconds) {
  QElapsedTimer wall;
  const double before = processorSeconds();
  wall.start();
  runFor(seconds * 1000);
  return 100 * (processorSeconds() - before) / (static_cast<double>(wall.elapsed()) / 1000);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string inputName = argc > 1 ? argv[1] : "Virtual microphone";
  const int seconds = argc > 2 ? std::stoi(argv[2]) : 10;
  const std::string only = argc > 3 ? argv[3] : "both";

  auto state = std::make_unique<InstrumentState>();
  auto fft = std::make_unique<AudioFFT>();
  QtWindowServices services;
  QtAudioInput input;
  MeasurementFeed feed;
  AnalysisWindows analysis(feed, *state);
  CaptureEngine capture(input, *state, *fft, services,
                        [&feed](InstrumentState& s, AudioFFT& f, WindowServices& w) {
                          if (!runMeasurementCycle(s, f, w)) return false;
                          feed.afterCycle(s);
                          return true;
                        });
  const std::string settings =
      (std::filesystem::temp_directory_path() / "analysis-cpu-settings.ini").string();
  std::filesystem::remove(settings);
  TavikCounter panel(*state, services, &capture, settings);
  addAnalysisMenuEntries(panel.menu(), analysis);
  const StartupSteps steps{
      .initDevices = [&] { return InitDevices(input, services); },
      .initFft = [&fft] { fft->InitFFT(); },
      .buildWindowTable = [&state] { BuildWindowTable(*state); },
  };
  if (!runStartupSequence(*state, services, steps, settings)) return 1;
  state->DeviceId = -1;
  for (int d = 0; d < input.deviceCount(); ++d) {
    if (input.deviceName(d) == inputName) state->DeviceId = d;
  }
  if (state->DeviceId < 0) {
    std::fprintf(stderr, "analysis_cpu: no input named \"%s\"\n", inputName.c_str());
    return 1;
  }
  panel.show();
  capture.startCapture();
  runFor(2000);  // settle
  const uint64_t before = feed.spectrumSequence();
  const double closed = measureShare(seconds);
  // Opened from the panel's context menu, as the operator opens them.
  for (QAction* entry : panel.menu().menu()->actions()) {
    const bool wanted = only == "both" ? entry->text() == QStringLiteral("Spectrum…") ||
                                             entry->text() == QStringLiteral("Trend…")
                                       : entry->text() == QString::fromStdString(only + "…");
    if (wanted) {
      entry->trigger();
    }
  }
  if ((only != "Trend" && analysis.spectrumWindow() == nullptr) ||
      (only != "Spectrum" && analysis.trendWindow() == nullptr)) {
    return 1;
  }
  runFor(2000);
  const uint64_t cyclesBefore = feed.trendSequence();
  const double open = measureShare(seconds);
  const uint64_t cycles = feed.trendSequence() - cyclesBefore;
  capture.stopCapture();
  std::printf("capturing, windows closed: %.2f %% of one core over %d s\n", closed, seconds);
  std::printf("capturing, %s open: %.2f %% of one core over %d s (%llu cycles)\n",
              only == "both" ? "spectrum and trend" : only.c_str(), open, seconds,
              static_cast<unsigned long long>(cycles));
  std::filesystem::remove(settings);
  return before == 0 && cycles > 0 ? 0 : 1;
}
