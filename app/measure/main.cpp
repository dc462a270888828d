// qx7150-measure: the Tavik frequency counter and AC voltmeter without its panel, measuring a
// sound file or a sound-card input and printing one line per measurement cycle.

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/measure/command_output.h"
#include "app/measure/file_measurement.h"
#include "app/measure/generated_file.h"
#include "app/measure/live_generation.h"
#include "app/measure/live_measurement.h"
#include "app/measure/measure_options.h"
#include "app/measure/measure_pictures.h"
#include "app/measure/remote_serving.h"
#include "app/measure/response_command.h"
#include "app/measure/response_options.h"
#include "audio/qt/qt_audio_input.h"
#include "audio/qt/qt_audio_output.h"
#include "audio/qt/qt_audio_shutdown.h"

namespace {

// Qt's own reports about the sound server (its multimedia categories, and the sound-server
// backend's warnings, e.g. a server it cannot reach) stay out of the command's error output on
// the sound-card paths, and Qt's start-up notices (QStandardPaths about XDG_RUNTIME_DIR) on
// every path: the error output holds the command's own lines. Every other message goes on to
// Qt's handler.
QtMessageHandler qtHandler = nullptr;
bool hideSoundServerReports = false;

void withoutStartupNoise(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  const bool multimedia = context.category != nullptr &&
                          std::string_view(context.category).starts_with("qt.multimedia");
  const bool soundServer = multimedia || message.startsWith(QLatin1String("PulseAudioService")) ||
                           message.startsWith(QLatin1String("Stream error:"));
  const bool startup = message.startsWith(QLatin1String("QStandardPaths: "));
  if (type != QtFatalMsg && (startup || (hideSoundServerReports && soundServer))) return;
  if (qtHandler != nullptr) qtHandler(type, context, message);
}

// A picture to be written into a folder that does not exist fails the command before anything
// is measured; the problem, or nothing.
std::string pictureFolderProblem(const MeasureOptions& options) {
  for (const auto& [option, path] :
       {std::pair{"--plot", options.plotPath}, std::pair{"--spectrum", options.spectrumPath}}) {
    if (path.empty()) continue;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
      return "cannot write " + path + " (" + option + "): no folder " + folder.string();
    }
  }
  return {};
}

bool wantsPictures(const MeasureOptions& options) {
  return !options.plotPath.empty() || !options.spectrumPath.empty();
}

// The pictures are drawn by the windows' plots, which need a widget application; with no
// platform chosen they draw offscreen, so no display is needed.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv,
                                                  const MeasureOptions& options) {
  if (!wantsPictures(options)) return std::make_unique<QCoreApplication>(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return std::make_unique<QApplication>(argc, argv);
}

// After a measurement that ended well, the pictures it asked for.
int finishWithPictures(int status, const MeasureOptions& options, const CycleAnalysis* analysis) {
  if (status != kExitMeasured || analysis == nullptr || !wantsPictures(options)) return status;
  std::string error;
  if (writeMeasurePictures(options, *analysis, error)) return status;
  std::fprintf(stderr, "qx7150-measure: %s\n", error.c_str());
  return kExitUnreadable;
}

// The sound-card paths need Qt's event loop; a file is measured without it, unless it is to be
// drawn.
int measure(int argc, char** argv, const MeasureOptions& options) {
  std::optional<CycleAnalysis> analysis;
  if (CycleAnalysis::wanted(options)) analysis.emplace(options);
  CycleAnalysis* cycles = analysis ? &*analysis : nullptr;
  if (options.action == MeasureOptions::Action::MeasureFile && !wantsPictures(options)) {
    return measureSoundFile(options, stdout, stderr, cycles);
  }
  hideSoundServerReports = options.action != MeasureOptions::Action::MeasureFile;
  qtHandler = qInstallMessageHandler(withoutStartupNoise);
  const auto app = makeApplication(argc, argv, options);
  // Goes after the sound input and output below and before the application.
  const QtAudioShutdown audioShutdown;
  if (options.action == MeasureOptions::Action::MeasureFile) {
    return finishWithPictures(measureSoundFile(options, stdout, stderr, cycles), options, cycles);
  }
  if (options.action == MeasureOptions::Action::ListOutputDevices ||
      options.action == MeasureOptions::Action::PlayGenerator) {
    QtAudioOutput output;
    if (options.action == MeasureOptions::Action::PlayGenerator) {
      return playGeneratorLive(output, options, stderr);
    }
    return listOutputDevices(output, stdout, stderr);
  }
  QtAudioInput input;
  if (options.action == MeasureOptions::Action::ListDevices) {
    return listInputDevices(input, stdout, stderr);
  }
  if (options.action == MeasureOptions::Action::Serve) {
    QtAudioOutput output;
    return serveRemoteControl(input, output, options, stdout, stderr);
  }
  return finishWithPictures(measureLiveInput(input, options, stdout, stderr, cycles), options,
                            cycles);
}

// --make-sweep and --analyse-response: the frequency response from files. A picture is drawn
// offscreen, as the measurement's are.
int respond(int argc, char** argv, std::span<const std::string_view> args) {
  const ParsedResponse parsed = parseResponseCommand(args);
  if (!parsed.command) {
    printProblem(stderr, parsed.error);
    return kExitUsage;
  }
  const ResponseCommand& command = *parsed.command;
  if (command.kind == ResponseCommand::Kind::MakeSweep)
    return makeSweepFile(command, stdout, stderr);
  if (!command.plotPath.empty()) {
    const std::filesystem::path folder = std::filesystem::path(command.plotPath).parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
      printProblem(stderr,
                   "cannot write " + command.plotPath + " (--plot): no folder " + folder.string());
      return kExitUnreadable;
    }
  }
  ResponseTable table;
  const int status = analyseResponseFiles(command, parsed.format, stdout, stderr, table);
  if (status != kExitMeasured || command.plotPath.empty()) return status;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qtHandler = qInstallMessageHandler(withoutStartupNoise);
  const QApplication app(argc, argv);
  std::string error;
  if (writeResponsePicture(table, command.plotPath, error)) return status;
  printProblem(stderr, error);
  return kExitUnreadable;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (asksForResponse(args)) return respond(argc, argv, args);
  const ParsedOptions parsed = parseMeasureOptions(args);
  if (!parsed.options) {
    printProblem(stderr, parsed.error);
    return kExitUsage;
  }
  const MeasureOptions& options = *parsed.options;
  switch (options.action) {
    case MeasureOptions::Action::Help:
      std::fwrite(measureUsageText().data(), 1, measureUsageText().size(), stdout);
      return kExitMeasured;
    case MeasureOptions::Action::Version:
      std::printf("qx7150-measure %s\n", TAVIK_VERSION);
      return kExitMeasured;
    case MeasureOptions::Action::Generate:
      return writeGeneratedFile(options.generate, stderr);
    case MeasureOptions::Action::ListDevices:
    case MeasureOptions::Action::ListOutputDevices:
    case MeasureOptions::Action::PlayGenerator:
    case MeasureOptions::Action::MeasureDevice:
    case MeasureOptions::Action::Serve:
    case MeasureOptions::Action::MeasureFile:
      if (const std::string problem = pictureFolderProblem(options); !problem.empty()) {
        printProblem(stderr, problem);
        return kExitUnreadable;
      }
      endProcessAfterSoundWork(measure(argc, argv, options));
  }
  return kExitUsage;
}
