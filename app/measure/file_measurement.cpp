#include "app/measure/file_measurement.h"

#include <array>
#include <memory>
#include <string>

#include "app/measure/command_output.h"
#include "app/measure/measuring_instrument.h"
#include "app/measure/rate_converter.h"
#include "app/measure/reading_printer.h"
#include "app/measure/sound_file_reader.h"
#include "app/measure/timebase_calibration.h"
#include "counter/high_resolution_frequency.h"

namespace {

int fail(std::FILE* err, int status, const std::string& message) {
  printProblem(err, message);
  return status;
}

}  // namespace

int measureSoundFile(const MeasureOptions& options, std::FILE* out, std::FILE* err,
                     CycleAnalysis* analysis) {
  SoundFileReader reader;
  std::string error;
  if (!reader.open(options.inputPath, error)) return fail(err, kExitUnreadable, error);

  auto instrument = std::make_unique<MeasuringInstrument>(options, analysis);
  // The high-resolution counter hears the file at its own rate and full resolution; the cycle
  // gets 16-bit buffers at the instrument's rate.
  reader.setFrameListener(&instrument->hiresFrameListener());
  const bool hires = options.hires || options.calibrateHertz.has_value();
  if (hires && reader.sampleRate() > static_cast<int>(HighResolutionFrequency::kHighestRate)) {
    std::fprintf(err,
                 "qx7150-measure: high-resolution readings need a file of at most %u samples/s; "
                 "this one has %d\n",
                 HighResolutionFrequency::kHighestRate, reader.sampleRate());
  }
  // A file at another rate is converted to the instrument's, and the operator is told.
  RateConverter converter;
  const bool convert = static_cast<uint32_t>(reader.sampleRate()) != instrument->sampleRate();
  if (convert) {
    if (!converter.open(reader.sampleRate(), instrument->sampleRate(), error)) {
      return fail(err, kExitUsage, error);
    }
    std::fprintf(err, "qx7150-measure: the file's %d samples/s are converted to %u samples/s\n",
                 reader.sampleRate(), instrument->sampleRate());
  }
  ReadingPrinter printer(options.format, options.header, out);

  std::array<int16_t, kBufferSamples> frames{};
  int64_t cycles = 0;
  while (!options.cycles || cycles < *options.cycles) {
    const int64_t got = convert ? converter.readFrames(reader, frames) : reader.readFrames(frames);
    if (got < 0) return fail(err, kExitUnreadable, "the sample-rate conversion failed");
    if (got < kBufferFrames) break;
    instrument->measureUntapped(frames);
    if (!options.calibrateHertz) printer.print(*instrument, cycles);
    if (MeterReadings* meters = instrument->meters()) {
      if (const std::string notice = meters->takeNotice(); !notice.empty()) {
        printProblem(err, notice);
      }
    }
    ++cycles;
    if (std::ferror(out)) break;  // nowhere to write to: no use measuring on
  }
  // A decoder that gave up inside a damaged file: the readings so far stand, but the file was
  // not measured to its end, and the exit status says so.
  if (const std::string damage = reader.readError(); !damage.empty()) {
    std::fflush(out);
    return fail(err, kExitUnreadable,
                "the file could not be read to its end (" + damage + "): " + options.inputPath);
  }
  if (cycles == 0) {
    return fail(err, kExitUnreadable,
                "the file holds less than one buffer of 4096 frames; nothing measured: " +
                    options.inputPath);
  }
  if (options.calibrateHertz) {
    return reportClockError(instrument->highResolution(), *options.calibrateHertz, out, err);
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    return fail(err, kExitUnreadable, "the readings could not be written");
  }
  return kExitMeasured;
}
