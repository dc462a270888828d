#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class OutputFormat;

// What --make-sweep and --analyse-response are asked: the frequency response's own command line,
// apart from the counter's and voltmeter's options.
struct ResponseCommand {
  enum class Kind { MakeSweep, Analyse };
  Kind kind = Kind::MakeSweep;

  // --make-sweep FILE --response F1:F2 [--sweep-seconds S] [--level DBFS] [--rate R] [--bits B]
  std::string sweepPath;
  double bandLow = 0;
  double bandHigh = 0;
  double seconds = 6;
  double levelDbfs = -6;
  int rate = 48000;
  int bits = 24;

  // --analyse-response STIMULUS RECORDING [--reference left|right] [--smooth N]
  std::string stimulusPath;
  std::string recordingPath;
  std::optional<int> referenceChannel;  // 0 left, 1 right: the other channel is measured
  int smoothing = 0;                    // 1/N octave; 0 none
  std::string plotPath;
};

// True when the arguments ask for a sweep or its analysis (--make-sweep or --analyse-response
// before any "--"): they are read by parseResponseCommand, not as a measurement.
bool asksForResponse(std::span<const std::string_view> args);

struct ParsedResponse {
  std::optional<ResponseCommand> command;
  OutputFormat format{};
  std::string error;
};

// Reads a response command line; the error is one line.
ParsedResponse parseResponseCommand(std::span<const std::string_view> args);
