#include "app/measure/remote_serving.h"

#include <QCoreApplication>
#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "app/end_signals.h"
#include "app/measure/capture_timeline.h"
#include "app/measure/cycle_analysis.h"
#include "app/measure/measuring_instrument.h"
#include "app/measure/reading_printer.h"
#include "audio/capture_engine.h"
#include "audio/generator_player.h"
#include "audio/high_resolution_panel.h"
#include "audio/measurement_cycle.h"
#include "audio/panel_key.h"
#include "audio/two_channel_tap.h"
#include "audio/wave_format.h"
#include "remote/counted_cycle.h"
#include "remote/qt/scpi_server.h"
#include "remote/remote_meters.h"

namespace {

// The high-resolution frequency as --hires and --gate set it, changed by the remote commands.
class CommandHighResolution : public HighResolutionSetting {
 public:
  explicit CommandHighResolution(HighResolutionCounter& counter) : counter_(counter) {}
  const HighResolutionCounter& counter() const override { return counter_; }
  void setOn(bool on) override { counter_.setOn(on); }
  void setGateSeconds(double seconds) override { counter_.setGateSeconds(seconds); }

 private:
  HighResolutionCounter& counter_;
};

int fail(std::FILE* err, int status, const std::string& message) {
  std::fprintf(err, "qx7150-measure: %s\n", message.c_str());
  return status;
}

}  // namespace

int serveRemoteControl(AudioInput& input, AudioOutput& output, const MeasureOptions& options,
                       std::FILE* out, std::FILE* err) {
  std::string error;
  const auto address = parseListenAddress(options.serveAddress, error);
  if (!address) return fail(err, kExitUsage, error);
  const int count = input.deviceCount();
  if (options.device >= count) {
    return fail(err, kExitUnreadable,
                "no input device " + std::to_string(options.device) + " (there are " +
                    std::to_string(count) + "; see --list-devices)");
  }
  // SIGINT and SIGTERM end the event loop, and the server then ends as below.
  QObject ending;
  if (!endOnSignals(ending, [] { QCoreApplication::quit(); })) {
    return fail(err, kExitUnreadable, "the end signals cannot be caught");
  }

  // --thd's columns come with every reading, as with --device alone.
  std::optional<CycleAnalysis> analysis;
  if (options.thd) analysis.emplace(options);
  CycleAnalysis* cycles = analysis ? &*analysis : nullptr;
  auto instrument = std::make_unique<MeasuringInstrument>(options, cycles);
  InstrumentState& state = instrument->state();
  state.DeviceId = options.device;
  ReadingCount readings;
  ReadingPrinter printer(options.format, options.header, out);
  // Both channels for the meters' queries (MEASure:GAIN?, MEASure:PHASe?), read only when asked.
  TwoChannelTap twoChannels(instrument->hiresFrameListener(), kMeterRingSeconds);
  RemoteMeters meters(twoChannels.left(), twoChannels.right(), instrument->highResolution().ring());
  CaptureTimeline timeline(twoChannels);
  std::unique_ptr<ScpiServer> server;
  const auto printReading = [&] {
    const double bufferSeconds = static_cast<double>(kBufferFrames) / instrument->sampleRate();
    const auto stamp = timeline.readingCompleted(bufferSeconds);
    if (stamp.gapSeconds) printer.printGap(*instrument, *stamp.gapSeconds);
    printer.print(*instrument, static_cast<int64_t>(readings.completed) - 1, stamp.seconds);
    std::fflush(out);
    if (server) server->readingCompleted();
  };
  CaptureEngine engine(
      input, state, instrument->fft(), instrument->panel(),
      countedCycle(readings, printReading,
                   [&instrument, cycles](InstrumentState& s, AudioFFT& f, WindowServices& panel) {
                     HighResolutionPanel display(panel, instrument->highResolution(), s);
                     const bool goOn = runMeasurementCycle(s, f, display);
                     if (cycles != nullptr) cycles->afterCycle(s, captureRate(s));
                     return goOn;
                   }));
  CommandHighResolution hires(instrument->highResolution());
  // The remote generator plays on --output-device, off until a client turns it on.
  GeneratorPlayer generator(output);
  generator.setDevice(options.outputDevice);
  server = std::make_unique<ScpiServer>(RemoteInstrument{state, instrument->panel(), engine, input,
                                                         readings, &hires, nullptr, &meters,
                                                         &generator});
  server->setIdleSeconds(options.idleSeconds);
  QString listenError;
  if (!server->listen(*address, listenError)) {
    return fail(err, kExitUsage, listenError.toStdString());
  }
  // Every frame reaches the high-resolution counter, as on the panel.
  input.setFrameListener(&timeline);
  pressPanelKey(PanelKey::Start, state, instrument->panel(), &engine);
  if (!engine.capturing()) {
    std::fprintf(err, "qx7150-measure: input device %d did not open; serving without a reading\n",
                 options.device);
  }
  std::fprintf(err, "qx7150-measure: remote control listening on %s:%u\n", address->host.c_str(),
               static_cast<unsigned>(server->port()));
  if (!isLoopback(*address)) {
    std::fprintf(err,
                 "qx7150-measure: warning: %s is reachable from other machines, and whoever "
                 "reaches the port controls the instrument\n",
                 address->host.c_str());
  }
  std::fflush(err);
  QCoreApplication::exec();
  server->close();
  engine.stopCapture();
  input.setFrameListener(nullptr);
  return kExitMeasured;
}
