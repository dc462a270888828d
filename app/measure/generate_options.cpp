#include "app/measure/generate_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "generator/generator.h"
#include "generator/generator_signal.h"

namespace {

std::optional<double> wholeReal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<int64_t> wholeInteger(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string badNumber(std::string_view option, std::string_view value, std::string_view want) {
  return "bad number for " + std::string(option) + ": \"" + std::string(value) + "\" (" +
         std::string(want) + ")";
}

bool isWavName(std::string_view name) {
  if (name.size() < 5) return false;
  std::string suffix(name.substr(name.size() - 4));
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".wav";
}

}  // namespace

bool isGenerateOption(std::string_view name) {
  return name == "--generate" || name == "--to" || name == "--bits" || name == "--seconds" ||
         name == "--rate";
}

std::string readGenerateOption(GenerateOptions& options, std::string_view name,
                               std::string_view value) {
  if (name == "--generate") {
    ParsedSignal parsed = parseGeneratorSignal(value);
    if (!parsed.settings) return parsed.error;
    options.signal = parsed.settings;
  } else if (name == "--to") {
    if (!isWavName(value)) {
      return "the file for --to must be a .wav file: \"" + std::string(value) + "\"";
    }
    options.toPath = std::string(value);
  } else if (name == "--bits") {
    const auto bits = wholeInteger(value);
    if (!bits || (*bits != 16 && *bits != 24 && *bits != 32)) {
      return badNumber(name, value, "16, 24 or 32 (float)");
    }
    options.bits = static_cast<int>(*bits);
    options.bitsGiven = true;
  } else if (name == "--seconds") {
    const auto seconds = wholeReal(value);
    if (!seconds || *seconds <= 0 || *seconds > kLongestGeneratedSeconds) {
      return badNumber(name, value, "seconds above 0, at most 3600");
    }
    options.seconds = *seconds;
    options.secondsGiven = true;
  } else if (name == "--rate") {
    const auto rate = wholeInteger(value);
    if (!rate || *rate < kLowestGeneratedRate || *rate > kHighestGeneratedRate) {
      return badNumber(name, value, "a sample rate of 8000..384000 samples/s");
    }
    options.sampleRate = static_cast<int>(*rate);
    options.rateGiven = true;
  }
  return {};
}

std::string generateOptionsProblem(const GenerateOptions& options) {
  if (!options.signal) {
    if (!options.toPath.empty()) return "--to goes with --generate";
    if (options.bitsGiven) return "--bits goes with --generate";
    if (options.secondsGiven) return "--seconds goes with --generate";
    if (options.rateGiven) return "--rate goes with --generate";
    return {};
  }
  if (options.toPath.empty()) {
    return "--generate needs --to FILE.wav, the file to write the signal to";
  }
  if (const std::string problem = generatorProblem(*options.signal, options.sampleRate);
      !problem.empty()) {
    return "cannot generate that signal at " + std::to_string(options.sampleRate) +
           " samples/s: " + problem;
  }
  const int64_t frames = std::llround(options.seconds * options.sampleRate);
  if (frames < 1) {
    return "--seconds gives no whole sample at " + std::to_string(options.sampleRate) +
           " samples/s";
  }
  // A WAV file counts its bytes in 32 bits.
  const int64_t bytes = frames * kGeneratedChannels * (options.bits / 8);
  if (bytes > kLargestWavDataBytes) {
    const auto most = kLargestWavDataBytes / (int64_t{kGeneratedChannels} * (options.bits / 8)) /
                      options.sampleRate;
    return "too long for a WAV file (4 GiB): at most " + std::to_string(most) + " s at " +
           std::to_string(options.sampleRate) + " samples/s and " + std::to_string(options.bits) +
           " bits";
  }
  return {};
}
