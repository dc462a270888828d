#include "app/measure/live_measurement.h"

#include <QCoreApplication>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/measure/capture_timeline.h"
#include "app/measure/command_output.h"
#include "app/measure/measuring_instrument.h"
#include "app/measure/reading_printer.h"
#include "app/measure/timebase_calibration.h"
#include "audio/device_list.h"
#include "audio/wave_format.h"

namespace {

class LiveMeasurement : private AudioInputListener {
 public:
  LiveMeasurement(AudioInput& input, const MeasureOptions& options, std::FILE* out, std::FILE* err,
                  CycleAnalysis* analysis)
      : input_(input),
        options_(options),
        out_(out),
        err_(err),
        instrument_(options, analysis),
        printer_(options.format, options.header, out),
        timeline_(instrument_.hiresFrameListener()) {}

  int run() {
    const uint32_t rate = instrument_.sampleRate();
    const WaveFormatRecord format = stereoWaveFormat(rate);
    input_.setListener(this);
    input_.setFrameListener(&timeline_);
    if (!input_.open(options_.device, format)) {
      input_.setListener(nullptr);
      input_.setFrameListener(nullptr);
      printProblem(err_, "input device " + std::to_string(options_.device) + " did not open at " +
                             std::to_string(rate) + " samples/s");
      return kExitUnreadable;
    }
    handOver();
    // A failure told while opening or handing over comes before the event loop runs.
    const int status = finished_ ? status_ : QCoreApplication::exec();
    input_.reset();
    input_.close();
    input_.setListener(nullptr);
    input_.setFrameListener(nullptr);
    if (status == kExitMeasured && options_.calibrateHertz) {
      return reportClockError(instrument_.highResolution(), *options_.calibrateHertz, out_, err_);
    }
    return status;
  }

 private:
  void handOver() {
    InstrumentState& state = instrument_.state();
    state.WaveHeader = sampleBufferHeader(state);
    input_.addBuffer(state.WaveHeader);
  }

  void bufferFilled() override {
    if ((instrument_.state().WaveHeader.flags & kWaveHeaderDone) == 0 || finished_) return;
    instrument_.measureSampleBuffer();
    if (!options_.calibrateHertz) print();
    if (MeterReadings* meters = instrument_.meters()) {
      if (const std::string notice = meters->takeNotice(); !notice.empty())
        printProblem(err_, notice);
    }
    ++cycles_;
    if (std::fflush(out_) != 0) {
      finish(kExitUnreadable, "the readings could not be written");
    } else if (cycles_ >= cycleLimit()) {
      finish(kExitMeasured, {});
    } else {
      handOver();
    }
  }

  // The reading of the cycle that ended now, at the time its buffer began, after a row that
  // shows a break in capture before it.
  void print() {
    const auto stamp =
        timeline_.readingCompleted(static_cast<double>(kBufferFrames) / instrument_.sampleRate());
    if (stamp.gapSeconds) printer_.printGap(instrument_, *stamp.gapSeconds);
    printer_.print(instrument_, cycles_, stamp.seconds);
  }

  // The cycles asked for; a calibration without a count measures for one gate and a second.
  int64_t cycleLimit() const {
    if (options_.cycles) return *options_.cycles;
    if (!options_.calibrateHertz) return INT64_MAX;
    const double seconds = options_.gateSeconds + 1;
    return static_cast<int64_t>(seconds * instrument_.sampleRate() / kBufferFrames) + 1;
  }

  void inputFailed(std::string_view reason) override {
    finish(kExitUnreadable, "the input stopped: " + std::string(reason));
  }

  void finish(int status, const std::string& message) {
    if (finished_) return;
    finished_ = true;
    status_ = status;
    if (!message.empty()) printProblem(err_, message);
    QCoreApplication::exit(status);
  }

  AudioInput& input_;
  const MeasureOptions& options_;
  std::FILE* out_;
  std::FILE* err_;
  MeasuringInstrument instrument_;
  ReadingPrinter printer_;
  CaptureTimeline timeline_;
  int64_t cycles_ = 0;
  bool finished_ = false;
  int status_ = kExitMeasured;
};

}  // namespace

int measureLiveInput(AudioInput& input, const MeasureOptions& options, std::FILE* out,
                     std::FILE* err, CycleAnalysis* analysis) {
  const int count = input.deviceCount();
  if (options.device >= count) {
    printProblem(err, "no input device " + std::to_string(options.device) + " (there are " +
                          std::to_string(count) + "; see --list-devices)");
    return kExitUnreadable;
  }
  auto run = std::make_unique<LiveMeasurement>(input, options, out, err, analysis);
  return run->run();
}

int listInputDevices(AudioInput& input, std::FILE* out, std::FILE* err) {
  return printDeviceList(
      input.deviceCount(), [&input](int i) { return input.deviceName(i); }, kUnnamedDeviceEntry,
      "input", out, err);
}
