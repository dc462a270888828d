#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "generator/generator_settings.h"

// What the command line asks of the generator: a signal written to a WAV file.
struct GenerateOptions {
  std::optional<GeneratorSettings> signal;  // --generate SIGNAL
  std::string toPath;                       // --to FILE.wav
  int bits = 24;                            // --bits 16|24|32 (32: float)
  double seconds = 10;                      // --seconds S
  int sampleRate = 48000;                   // --rate R
  bool bitsGiven = false;
  bool secondsGiven = false;
  bool rateGiven = false;
};

// The generator's options that take a value.
bool isGenerateOption(std::string_view name);

// Applies one of them; returns the error line, empty when it was good.
std::string readGenerateOption(GenerateOptions& options, std::string_view name,
                               std::string_view value);

// The one line that says what is wrong with the generator's options as a whole (a file without
// a signal, a signal the rate cannot carry), or nothing.
std::string generateOptionsProblem(const GenerateOptions& options);

// The longest file --seconds may ask for.
inline constexpr double kLongestGeneratedSeconds = 3600;
inline constexpr int kLowestGeneratedRate = 8000;
inline constexpr int kHighestGeneratedRate = 384000;
// A generated file is stereo, the signal on the channels the settings choose.
inline constexpr int kGeneratedChannels = 2;
inline constexpr int64_t kLargestWavDataBytes = 0xFFFFFFFFLL - 1024;
