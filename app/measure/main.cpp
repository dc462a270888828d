// qx7150-measure: the Tavik frequency counter and AC voltmeter without its panel, measuring a
// sound file or a sound-card input and printing one line per measurement cycle.

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/measure/command_output.h"
#include "app/measure/file_measurement.h"
#include "app/measure/live_measurement.h"
#include "app/measure/measure_options.h"
#include "audio/qt/qt_audio_input.h"

namespace {

// Qt's own reports about the sound server (its multimedia categories, and the sound-server
// backend's warnings, e.g. a server it cannot reach) stay out of the command's error output,
// which holds the command's own lines; every other message goes on to Qt's handler.
QtMessageHandler qtHandler = nullptr;

void withoutSoundServerReports(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
  const bool multimedia = context.category != nullptr &&
                          std::string_view(context.category).starts_with("qt.multimedia");
  if (type != QtFatalMsg && (multimedia || message.startsWith(QLatin1String("PulseAudioService"))))
    return;
  if (qtHandler != nullptr) qtHandler(type, context, message);
}

// The sound-card paths need Qt's event loop; a file is measured without it.
int runWithSoundCard(int argc, char** argv, const MeasureOptions& options) {
  qtHandler = qInstallMessageHandler(withoutSoundServerReports);
  QCoreApplication app(argc, argv);
  QtAudioInput input;
  if (options.action == MeasureOptions::Action::ListDevices) {
    return listInputDevices(input, stdout, stderr);
  }
  return measureLiveInput(input, options, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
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
    case MeasureOptions::Action::ListDevices:
    case MeasureOptions::Action::MeasureDevice:
      return runWithSoundCard(argc, argv, options);
    case MeasureOptions::Action::MeasureFile:
      return measureSoundFile(options, stdout, stderr);
  }
  return kExitUsage;
}
