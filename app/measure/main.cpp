// qx7150-measure: the Tavik frequency counter and AC voltmeter without its panel, measuring a
// sound file or a sound-card input and printing one line per measurement cycle.

#include <QCoreApplication>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/measure/command_output.h"
#include "app/measure/file_measurement.h"
#include "app/measure/live_measurement.h"
#include "app/measure/measure_options.h"
#include "audio/qt/qt_audio_input.h"

namespace {

// The sound-card paths need Qt's event loop; a file is measured without it.
int runWithSoundCard(int argc, char** argv, const MeasureOptions& options) {
  QCoreApplication app(argc, argv);
  QtAudioInput input;
  if (options.action == MeasureOptions::Action::ListDevices) {
    return listInputDevices(input, stdout);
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
