#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/measure/generate_options.h"
#include "core/panel_element.h"
#include "meters/intermodulation_meter.h"

// The counting mode, as the panel's FFT, LF and Traditional keys select it.
enum class CountingMode { Fft, LowFrequency, Traditional };

// The level type, as the panel's PKPK, RMS and AVE keys select it.
enum class LevelType { PeakToPeak, Rms, Average };

// How the readings are printed: the data log's lines, comma-separated values with named
// columns in SI units, or one JSON object per line.
enum class OutputFormat { Text, Csv, Json };

// What the command line asks of qx7150-measure. Each setting is the panel's key or box of the
// same name; what is not given stays as the instrument's factory state.
struct MeasureOptions {
  // The information actions in the order in which one wins over another.
  enum class Action {
    MeasureFile,
    MeasureDevice,
    Serve,
    Generate,       // the signal written to a file
    PlayGenerator,  // the signal played on a sound-card output
    Help,
    Version,
    ListDevices,
    ListOutputDevices
  };
  Action action = Action::MeasureFile;

  std::string inputPath;          // MeasureFile; "-" is the standard input
  int32_t device = 0;             // MeasureDevice
  std::optional<int64_t> cycles;  // stop after this many cycles

  CountingMode mode = CountingMode::Fft;
  bool rightChannel = false;  // L/R
  LevelType level = LevelType::PeakToPeak;
  bool dbv = false;                 // dBV
  bool period = false;              // Hz/ms
  bool integer = false;             // the integer readout key
  std::optional<int32_t> aveCount;  // AVE Fr on, with this AVE COUNT
  bool lock = false;
  bool smooth = false;
  std::optional<double> calReference;           // CAL on, with this reference in volts
  std::string trigText{kFactoryTrigLevelText};  // the trig level box
  bool header = true;
  OutputFormat format = OutputFormat::Text;
  std::string serveAddress;  // Serve: [ADDRESS:]PORT of the remote control, with --device
  int idleSeconds = 300;     // Serve: a client silent this long is closed (0: never)
  bool idleGiven = false;

  bool thd = false;           // the distortion readings as extra columns
  std::string plotPath;       // frequency and level against time, as PNG or SVG
  std::string spectrumPath;   // the average spectrum with its distortion readings
  int32_t averages = 1;       // the distortion readings' power averaged over N analyses
  int32_t lastHarmonic = 10;  // THD over harmonics 2..N

  // The meters' columns: both channels' levels, gain and phase; intermodulation by a standard.
  bool twoChannel = false;
  std::optional<ImdStandard> imd;

  // The high-resolution frequency in the frequency column, over a gate of this many seconds.
  bool hires = false;
  double gateSeconds = 1;
  bool gateGiven = false;
  double timebasePpm = 0;  // the sound card's known clock error
  // Measure the clock error against a reference of this true frequency instead of printing
  // readings.
  std::optional<double> calibrateHertz;

  // Generate, PlayGenerator: a signal written to a file, or played on a sound-card output
  // (for generate.seconds when given, else until SIGINT or SIGTERM) instead of a measurement.
  GenerateOptions generate;
  // PlayGenerator: the output to play on; with --serve, the one the remote generator plays on.
  int32_t outputDevice = 0;
  // The repair bench's meters as extra columns: wow and flutter of a test tone of
  // flutterToneHertz (1 .. 10 kHz), and the weighted noise.
  bool flutter = false;
  double flutterToneHertz = 3150;
  bool flutterToneGiven = false;
  bool noise = false;
};

// The options, or the one line that tells what is wrong with the command line.
struct ParsedOptions {
  std::optional<MeasureOptions> options;
  std::string error;
};

// Reads the arguments after the program's name. Options take their value as the next
// argument or after "=" ("--ave 8", "--ave=8").
ParsedOptions parseMeasureOptions(std::span<const std::string_view> args);

// The text --help prints.
std::string_view measureUsageText();

// Exit status of qx7150-measure.
inline constexpr int kExitMeasured = 0;
inline constexpr int kExitUnreadable = 1;  // the input could not be read or measured
inline constexpr int kExitUsage = 2;       // a wrong command line, or a rate not measured at
