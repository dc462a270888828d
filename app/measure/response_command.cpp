#include "app/measure/response_command.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/measure/command_output.h"
#include "app/measure/measure_options.h"
#include "app/measure/sound_file_samples.h"
#include "app/measure/sound_file_writer.h"
#include "response/sweep_design.h"

namespace {

constexpr std::size_t kBlockFrames = 8192;
// A stimulus sample may differ from the sweep by this much: the rounding of a 16-bit file.
constexpr double kStoredSweepTolerance = 1.5 / 32768;

int problem(std::FILE* err, const std::string& line, int status) {
  printProblem(err, line);
  return status;
}

// The sweep the stimulus file holds, or nothing when it is not one this command made.
std::optional<SweepDesign> storedSweep(const SoundFileSamples& file) {
  const auto design = sweepFromTag(file.comment, file.sampleRate);
  if (!design || file.frames() != static_cast<std::size_t>(design->totalFrames())) {
    return std::nullopt;
  }
  const std::vector<double>& left = file.channels.front();
  for (std::size_t n = 0; n < left.size(); ++n) {
    if (std::abs(left[n] - sweepSample(*design, static_cast<int64_t>(n))) > kStoredSweepTolerance) {
      return std::nullopt;
    }
  }
  return design;
}

// A number for csv (empty for none) or json (null for none).
std::string field(double value, const char* format, bool json) {
  if (std::isnan(value)) return json ? "null" : "";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

int makeSweepFile(const ResponseCommand& command, std::FILE* out, std::FILE* err) {
  std::string error;
  const auto design = makeSweepDesign(command.bandLow, command.bandHigh, command.seconds,
                                      command.levelDbfs, command.rate, error);
  if (!design) return problem(err, error, kExitUsage);
  SoundFileWriter writer;
  if (!writer.open(command.sweepPath, command.rate, 2, command.bits, error) ||
      !writer.setComment(sweepTag(*design), error)) {
    return problem(err, error, kExitUnreadable);
  }
  std::vector<double> mono(kBlockFrames);
  std::vector<float> stereo(2 * kBlockFrames);
  for (int64_t at = 0; at < design->totalFrames(); at += static_cast<int64_t>(kBlockFrames)) {
    const auto frames = static_cast<std::size_t>(
        std::min<int64_t>(static_cast<int64_t>(kBlockFrames), design->totalFrames() - at));
    for (std::size_t i = 0; i < frames; ++i) {
      const auto value = static_cast<float>(sweepSample(*design, at + static_cast<int64_t>(i)));
      stereo[2 * i] = stereo[2 * i + 1] = value;
    }
    if (!writer.write(std::span<const float>(stereo).first(2 * frames), error)) {
      return problem(err, error, kExitUnreadable);
    }
  }
  if (!writer.close(error)) return problem(err, error, kExitUnreadable);
  std::fprintf(out,
               "%s: sweep %g..%g Hz (swept %.4g..%.5g Hz), %.3f s and %.3f s of silence at %g "
               "dBFS, %d samples/s, %d bits\n",
               command.sweepPath.c_str(), design->bandLow, design->bandHigh, design->startHz,
               design->stopHz, design->sweepSeconds,
               static_cast<double>(design->tailFrames) / design->sampleRate, design->levelDbfs,
               command.rate, command.bits);
  return kExitMeasured;
}

int analyseResponseFiles(const ResponseCommand& command, OutputFormat format, std::FILE* out,
                         std::FILE* err, ResponseTable& table) {
  std::string error;
  const auto stimulus = readSoundFileSamples(command.stimulusPath, error);
  if (!stimulus) return problem(err, error, kExitUnreadable);
  const auto design = storedSweep(*stimulus);
  if (!design) {
    return problem(err,
                   command.stimulusPath +
                       " is not a sweep made by qx7150-measure --make-sweep (or it was changed)",
                   kExitUnreadable);
  }
  const auto recording = readSoundFileSamples(command.recordingPath, error);
  if (!recording) return problem(err, error, kExitUnreadable);
  if (recording->sampleRate != stimulus->sampleRate) {
    return problem(err,
                   "the recording's rate (" + std::to_string(recording->sampleRate) +
                       " samples/s) is not the stimulus's (" +
                       std::to_string(stimulus->sampleRate) + " samples/s)",
                   kExitUnreadable);
  }
  std::span<const double> measured = recording->channels.front();
  std::span<const double> reference;
  if (command.referenceChannel) {
    if (recording->channels.size() < 2) {
      return problem(err, "--reference needs a recording of two channels", kExitUnreadable);
    }
    reference = recording->channels[static_cast<std::size_t>(*command.referenceChannel)];
    measured = recording->channels[static_cast<std::size_t>(1 - *command.referenceChannel)];
  }
  ResponseSettings settings;
  settings.smoothingFraction = command.smoothing;
  const auto analysed = analyseResponse(*design, measured, reference, settings, error);
  if (!analysed) return problem(err, error, kExitUnreadable);
  table = *analysed;
  printResponseTable(table, format, out);
  return kExitMeasured;
}

void printResponseTable(const ResponseTable& table, OutputFormat format, std::FILE* out) {
  static constexpr const char* kColumns[] = {"frequency_hz", "magnitude_db", "phase_deg", "h2_db",
                                             "h3_db",        "h4_db",        "h5_db",     "thd_db"};
  static constexpr const char* kFormats[] = {"%.3f", "%.4f", "%.3f", "%.2f",
                                             "%.2f", "%.2f", "%.2f", "%.2f"};
  const bool json = format == OutputFormat::Json;
  if (format == OutputFormat::Text) {
    std::fprintf(out, "Latency %.6f ms, clock offset %+.3f ppm\n", table.latencySeconds * 1000,
                 table.clockOffsetPpm);
    std::fprintf(out, "%11s %9s %9s %8s %8s %8s %8s %8s\n", "Hz", "dB", "deg", "H2 dBc", "H3 dBc",
                 "H4 dBc", "H5 dBc", "THD dB");
  } else if (json) {
    std::fprintf(out, "{\"latency_s\": %.12g, \"clock_offset_ppm\": %.6f}\n", table.latencySeconds,
                 table.clockOffsetPpm);
  } else {
    std::fprintf(out, "# latency_s=%.12g\n# clock_offset_ppm=%.6f\n", table.latencySeconds,
                 table.clockOffsetPpm);
    std::fprintf(out, "frequency_hz,magnitude_db,phase_deg,h2_db,h3_db,h4_db,h5_db,thd_db\n");
  }
  for (const ResponseRow& row : table.rows) {
    const double values[] = {row.frequencyHz,    row.magnitudeDb,    row.phaseDeg,
                             row.harmonicDbc[0], row.harmonicDbc[1], row.harmonicDbc[2],
                             row.harmonicDbc[3], row.thdDb};
    std::string line;
    for (std::size_t i = 0; i < std::size(values); ++i) {
      if (format == OutputFormat::Text) {
        const std::string v = std::isnan(values[i]) ? "----" : field(values[i], kFormats[i], false);
        char cell[32];
        std::snprintf(cell, sizeof cell, i == 0 ? "%11s" : " %8s", v.c_str());
        line += cell;
      } else if (json) {
        line += std::string(i == 0 ? "{" : ", ") + "\"" + kColumns[i] +
                "\": " + field(values[i], kFormats[i], true);
      } else {
        line += (i == 0 ? "" : ",") + field(values[i], kFormats[i], false);
      }
    }
    std::fprintf(out, "%s%s\n", line.c_str(), json ? "}" : "");
  }
}
