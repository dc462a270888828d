// tavik-counter: the frequency counter and AC voltmeter with its front panel.

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <memory>
#include <string>

#include "audio/capture_engine.h"
#include "audio/device_list.h"
#include "audio/measurement_cycle.h"
#include "audio/qt/qt_audio_input.h"
#include "core/instrument_state.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "counter/audio_fft.h"
#include "ui/analysis_windows.h"
#include "ui/front_panel.h"
#include "ui/help_window.h"
#include "ui/qt_window_services.h"

namespace {

// The settings file in the user's configuration folder, which is created when missing. If it
// cannot be made, EXIT later finds no folder and saves nothing, without a message.
std::string settingsFilePath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(folder);
  return QDir(folder).filePath(QStringLiteral("qx7150settings.ini")).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tavik-counter"));

  const std::string settingsPath = settingsFilePath();
  auto state = std::make_unique<InstrumentState>();
  auto fft = std::make_unique<AudioFFT>();
  QtWindowServices services;
  QtAudioInput input;
  // The spectrum and trend windows take their copies after each cycle has ended.
  MeasurementFeed feed;
  AnalysisWindows analysis(feed, *state);
  CaptureEngine capture(input, *state, *fft, services,
                        [&feed](InstrumentState& s, AudioFFT& f, WindowServices& w) {
                          if (!runMeasurementCycle(s, f, w)) return false;
                          feed.afterCycle(s);
                          return true;
                        });
  HelpWindowOpener help(input, *state, services);
  TavikCounter panel(*state, services, &capture, settingsPath);
  QObject::connect(&panel, &TavikCounter::helpRequested, &panel, [&help] { help.open(); });
  addAnalysisMenuEntries(panel.menu(), analysis);
  analysis.closeWithPanel(panel);

  const StartupSteps steps{
      .initDevices = [&] { return InitDevices(input, services); },
      .initFft = [&fft] { fft->InitFFT(); },
      .buildWindowTable = [&state] { BuildWindowTable(*state); },
  };
  if (!runStartupSequence(*state, services, steps, settingsPath)) return 0;

  panel.show();
  panel.activateWindow();
  return QApplication::exec();
}
