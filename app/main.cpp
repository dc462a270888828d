// tavik-counter: the frequency counter and AC voltmeter with its front panel.

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/end_signals.h"
#include "audio/capture_engine.h"
#include "audio/device_list.h"
#include "audio/generator_player.h"
#include "audio/high_resolution_counter.h"
#include "audio/high_resolution_panel.h"
#include "audio/measurement_cycle.h"
#include "audio/qt/qt_audio_input.h"
#include "audio/qt/qt_audio_output.h"
#include "audio/qt/qt_audio_shutdown.h"
#include "audio/two_channel_tap.h"
#include "core/instrument_state.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "counter/audio_fft.h"
#include "remote/counted_cycle.h"
#include "remote/remote_meters.h"
#include "ui/analysis_windows.h"
#include "ui/flutter_window.h"
#include "ui/front_panel.h"
#include "ui/help_window.h"
#include "ui/high_resolution_controls.h"
#include "ui/meter_window.h"
#include "ui/panel_generator.h"
#include "ui/panel_options.h"
#include "ui/panel_remote.h"
#include "ui/qt_window_services.h"

namespace {

// The settings file in the user's configuration folder, which is created when missing. If it
// cannot be made, EXIT later finds no folder and saves nothing, without a message.
std::string settingsFilePath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(folder);
  return QDir(folder).filePath(QStringLiteral("qx7150settings.ini")).toStdString();
}

std::vector<std::string_view> argumentsOf(int argc, char** argv) {
  return {argv, argv + argc};
}

// Exit statuses: the program ended, no sound input, a wrong command line.
constexpr int kExitEnded = 0;
constexpr int kExitNoInput = 1;
constexpr int kExitUsage = 2;

}  // namespace

// The instrument from start to end; every object of it, the application last, is gone when it
// returns.
int runPanel(int argc, char** argv) {
  QApplication app(argc, argv);
  // Goes after every object below, the sound input among them, and before the application.
  const QtAudioShutdown audioShutdown;
  QApplication::setApplicationName(QStringLiteral("tavik-counter"));
  // Qt has taken its own options out of argv by now.
  if (const auto unknown = unknownPanelArgument(argumentsOf(argc, argv))) {
    std::fprintf(stderr, "tavik-counter: %s\n", unknown->c_str());
    return kExitUsage;
  }
  QString remoteError;
  const auto remoteAddress = remoteAddressArgument(QApplication::arguments(), remoteError);
  if (!remoteError.isEmpty()) {
    std::fprintf(stderr, "tavik-counter: %s\n", qPrintable(remoteError));
    return kExitUsage;
  }

  const std::string settingsPath = settingsFilePath();
  auto state = std::make_unique<InstrumentState>();
  auto fft = std::make_unique<AudioFFT>();
  QtWindowServices services;
  // Every frame the input delivers also feeds the high-resolution frequency, which shows on the
  // frequency display, when the operator turns it on, through the cycle's window services. It
  // outlives the input, which tells it when the input stops.
  auto hires = std::make_unique<HighResolutionCounter>();
  QtAudioInput input;
  // The spectrum and trend windows take their copies after each cycle has ended.
  MeasurementFeed feed;
  feed.setHighResolution(hires.get());
  AnalysisWindows analysis(feed, *state);
  // Each cycle is counted, so that a remote query can wait for the next reading.
  ReadingCount readings;
  PanelRemote* remote = nullptr;
  // Both channels for the meters (the context menu's windows and the remote queries), passed on
  // to the high-resolution counter's tap.
  TwoChannelTap twoChannels(hires->frameListener(), kMeterRingSeconds);
  RemoteMeters meters(twoChannels.left(), twoChannels.right(), hires->ring());
  input.setFrameListener(&twoChannels);
  CaptureEngine capture(
      input, *state, *fft, services,
      countedCycle(
          readings,
          [&remote] {
            if (remote != nullptr) remote->readingCompleted();
          },
          [&hires, &feed](InstrumentState& s, AudioFFT& f, WindowServices& panel) {
            HighResolutionPanel display(panel, *hires, s);
            if (!runMeasurementCycle(s, f, display)) return false;
            feed.afterCycle(s);
            return true;
          }));
  HelpWindowOpener help(input, *state, services);
  TavikCounter panel(*state, services, &capture, settingsPath);
  panel.setInputNamer([&] { return input.deviceName(state->DeviceId).value_or(std::string()); });
  QObject::connect(&panel, &TavikCounter::helpRequested, &panel, [&help] { help.open(); });
  addAnalysisMenuEntries(panel.menu(), analysis);
  FlutterWindowOpener flutter(hires->ring());
  addFlutterMenuEntry(panel.menu(), flutter);
  flutter.closeWithPanel(panel);
  analysis.rememberPlacesIn(state->Added);
  analysis.closeWithPanel(panel);
  MeterWindows meterWindows(meters, readings, *state);
  meterWindows.addToMenu(panel.menu());
  // The generator on the sound output, off until the operator or a client turns it on.
  QtAudioOutput output;
  GeneratorPlayer generator(output);
  PanelGenerator panelGenerator(generator, *state, services, panel);
  panelGenerator.addToMenu(panel.menu(), &panel);
  PanelRemote panelRemote(
      RemoteInstrument{*state, services, capture, input, readings, nullptr, nullptr, &meters,
                       &generator},
      panel);
  remote = &panelRemote;
  panelRemote.addToMenu(panel.menu(), &panel);

  const StartupSteps steps{
      .initDevices = [&] { return InitDevices(input, services); },
      .initFft = [&fft] { fft->InitFFT(); },
      .buildWindowTable = [&state] { BuildWindowTable(*state); },
  };
  HighResolutionControls hiresControls(panel, *hires, *state, services, input);
  panelRemote.setHighResolution(&hiresControls);
  // With no sound input the panel has said so in its message box.
  if (!runStartupSequence(*state, services, steps, settingsPath)) return kExitNoInput;
  hiresControls.applySettings();
  panelGenerator.applySettings();

  panel.show();
  panel.activateWindow();
  // SIGINT and SIGTERM close the panel as the window manager's close does, and the program
  // ends whatever window is still open.
  endOnSignals(panel, [&panel, &services] {
    panel.close();
    services.endProgram();
  });
  // --remote serves on the address given for this run; otherwise the menu's saved choice.
  const bool serving = remoteAddress ? panelRemote.start(*remoteAddress, remoteError)
                                     : panelRemote.startFromSettings(remoteError);
  if (!serving)
    services.messageBox(remoteError.toStdString(), MessageIcon::Warning, "Remote control");
  return QApplication::exec();
}

int main(int argc, char** argv) {
  // --help and --version answer before Qt starts, so they need no display.
  if (const auto answer = panelOptionAnswer(argumentsOf(argc, argv), TAVIK_VERSION)) {
    std::fputs(answer->c_str(), stdout);
    return kExitEnded;
  }
  endProcessAfterSoundWork(runPanel(argc, argv));
}
