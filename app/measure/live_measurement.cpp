#include "app/measure/live_measurement.h"

#include <QCoreApplication>
#include <memory>
#include <string>

#include "app/measure/measuring_instrument.h"
#include "audio/wave_format.h"

namespace {

class LiveMeasurement : private AudioInputListener {
 public:
  LiveMeasurement(AudioInput& input, const MeasureOptions& options, std::FILE* out, std::FILE* err,
                  CycleAnalysis* analysis)
      : input_(input), options_(options), out_(out), err_(err), instrument_(options, analysis) {}

  int run() {
    const uint32_t rate = instrument_.sampleRate();
    const WaveFormatRecord format = stereoWaveFormat(rate);
    input_.setListener(this);
    if (!input_.open(options_.device, format)) {
      input_.setListener(nullptr);
      std::fprintf(err_, "qx7150-measure: input device %d did not open at %u samples/s\n",
                   options_.device, rate);
      return kExitUnreadable;
    }
    handOver();
    // A failure told while opening or handing over comes before the event loop runs.
    const int status = finished_ ? status_ : QCoreApplication::exec();
    input_.reset();
    input_.close();
    input_.setListener(nullptr);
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
    if (cycles_ == 0 && options_.header) {
      std::fprintf(out_, "%s\n", instrument_.header().c_str());
    }
    std::fprintf(out_, "%s\n", instrument_.line(cycles_ * kBufferFrames).c_str());
    ++cycles_;
    if (std::fflush(out_) != 0) {
      finish(kExitUnreadable, "the readings could not be written");
    } else if (options_.cycles && cycles_ >= *options_.cycles) {
      finish(kExitMeasured, {});
    } else {
      handOver();
    }
  }

  void inputFailed(std::string_view reason) override {
    finish(kExitUnreadable, "the input stopped: " + std::string(reason));
  }

  void finish(int status, const std::string& message) {
    if (finished_) return;
    finished_ = true;
    status_ = status;
    if (!message.empty()) std::fprintf(err_, "qx7150-measure: %s\n", message.c_str());
    QCoreApplication::exit(status);
  }

  AudioInput& input_;
  const MeasureOptions& options_;
  std::FILE* out_;
  std::FILE* err_;
  MeasuringInstrument instrument_;
  int64_t cycles_ = 0;
  bool finished_ = false;
  int status_ = kExitMeasured;
};

}  // namespace

int measureLiveInput(AudioInput& input, const MeasureOptions& options, std::FILE* out,
                     std::FILE* err, CycleAnalysis* analysis) {
  const int count = input.deviceCount();
  if (options.device >= count) {
    std::fprintf(err, "qx7150-measure: no input device %d (there are %d; see --list-devices)\n",
                 options.device, count);
    return kExitUnreadable;
  }
  auto run = std::make_unique<LiveMeasurement>(input, options, out, err, analysis);
  return run->run();
}

int listInputDevices(AudioInput& input, std::FILE* out, std::FILE* err) {
  const int count = input.deviceCount();
  if (count <= 0) {
    std::fprintf(err,
                 "qx7150-measure: no sound input device found (is the sound server running?)\n");
    return kExitUnreadable;
  }
  for (int i = 0; i < count; ++i) {
    const auto name = input.deviceName(i);
    std::fprintf(out, "%d %s\n", i, name ? name->c_str() : "(unnamed input device)");
  }
  return kExitMeasured;
}
