#include "app/measure/measure_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

#include "audio/generator_player.h"
#include "audio/high_resolution_counter.h"
#include "core/instrument_state.h"
#include "counter/timebase_correction.h"
#include "remote/listen_address.h"
#include "voltmeter/distortion_analyzer.h"

namespace {

// A whole decimal number with nothing before or after it; empty otherwise.
std::optional<int64_t> wholeInteger(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A finite decimal number ("." as point, optional exponent) with nothing before or after it.
std::optional<double> wholeReal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A signed number as --calibrate-timebase prints it ("+37.50", "-3.2"): wholeReal with an
// optional plus sign before the first digit.
std::optional<double> signedReal(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  return wholeReal(text);
}

// The value that one of the option's names stands for; empty for any other word.
template <typename Value>
std::optional<Value> named(std::string_view word,
                           std::initializer_list<std::pair<std::string_view, Value>> names) {
  for (const auto& [name, value] : names) {
    if (word == name) return value;
  }
  return std::nullopt;
}

std::string badNumber(std::string_view option, std::string_view value, std::string_view want) {
  return "bad number for " + std::string(option) + ": \"" + std::string(value) + "\" (" +
         std::string(want) + ")";
}

// A picture's file name: a name before ".png" or ".svg", in any case.
bool isPictureName(std::string_view name) {
  if (name.size() < 5) return false;
  std::string suffix(name.substr(name.size() - 4));
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".png" || suffix == ".svg";
}

std::string pictureNameProblem(std::string_view option, std::string_view value) {
  return "the picture for " + std::string(option) + " must be a .png or .svg file: \"" +
         std::string(value) + "\"";
}

// Applies one option that takes a value; returns the error line, empty when it was good.
using ValueOption = std::function<std::string(MeasureOptions&, std::string_view)>;

const std::map<std::string_view, ValueOption>& valueOptions() {
  static const std::map<std::string_view, ValueOption> table = {
      {"--mode",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto mode = named<CountingMode>(v, {{"fft", CountingMode::Fft},
                                                   {"lf", CountingMode::LowFrequency},
                                                   {"traditional", CountingMode::Traditional}});
         if (!mode) return "unknown mode \"" + std::string(v) + "\" (fft, lf or traditional)";
         o.mode = *mode;
         return {};
       }},
      {"--level",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto level = named<LevelType>(v, {{"pkpk", LevelType::PeakToPeak},
                                                 {"rms", LevelType::Rms},
                                                 {"ave", LevelType::Average}});
         if (!level) return "unknown level type \"" + std::string(v) + "\" (pkpk, rms or ave)";
         o.level = *level;
         return {};
       }},
      {"--ave",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto n = wholeInteger(v);
         if (!n || *n < 1 || *n > kMaxAveCount) return badNumber("--ave", v, "a count 1..1000");
         o.aveCount = static_cast<int32_t>(*n);
         return {};
       }},
      {"--cal",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto volts = wholeReal(v);
         if (!volts || *volts <= 0) return badNumber("--cal", v, "a reference above 0 volts");
         o.calReference = *volts;
         return {};
       }},
      {"--trig",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto percent = wholeReal(v);
         if (!percent || *percent < 1 || *percent > 100) {
           return badNumber("--trig", v, "a trigger level 1..100 %");
         }
         o.trigText = std::string(v);
         return {};
       }},
      {"--cycles",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto n = wholeInteger(v);
         if (!n || *n < 1) return badNumber("--cycles", v, "a count of 1 or more");
         o.cycles = *n;
         return {};
       }},
      {"--format",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto format = named<OutputFormat>(v, {{"text", OutputFormat::Text},
                                                     {"csv", OutputFormat::Csv},
                                                     {"json", OutputFormat::Json}});
         if (!format) return "unknown format \"" + std::string(v) + "\" (text, csv or json)";
         o.format = *format;
         return {};
       }},
      {"--imd",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto standard =
             named<ImdStandard>(v, {{"smpte", ImdStandard::Smpte}, {"ccif", ImdStandard::Ccif}});
         if (!standard)
           return "unknown intermodulation test \"" + std::string(v) + "\" (smpte or ccif)";
         o.imd = *standard;
         return {};
       }},
      {"--idle-timeout",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto n = wholeInteger(v);
         if (!n || *n < 0 || *n > 86400) {
           return badNumber("--idle-timeout", v, "seconds from 0 (never) to 86400");
         }
         o.idleSeconds = static_cast<int>(*n);
         o.idleGiven = true;
         return {};
       }},
      {"--serve",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         std::string error;
         if (!parseListenAddress(v, error)) return "bad address for --serve: " + error;
         o.serveAddress = std::string(v);
         return {};
       }},
      {"--plot",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         if (!isPictureName(v)) return pictureNameProblem("--plot", v);
         o.plotPath = std::string(v);
         return {};
       }},
      {"--spectrum",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         if (!isPictureName(v)) return pictureNameProblem("--spectrum", v);
         o.spectrumPath = std::string(v);
         return {};
       }},
      {"--average",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto n = wholeInteger(v);
         if (!n || *n < 1 || *n > kMostAverages) {
           return badNumber("--average", v, "a count of analyses of 1..1000");
         }
         o.averages = static_cast<int32_t>(*n);
         return {};
       }},
      {"--harmonics",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto n = wholeInteger(v);
         if (!n || *n < kFirstHarmonic || *n > kMostHarmonics + 1) {
           return badNumber("--harmonics", v, "a last harmonic of 2..41");
         }
         o.lastHarmonic = static_cast<int32_t>(*n);
         return {};
       }},
      {"--gate",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto seconds = wholeReal(v);
         if (!seconds || !isHighResolutionGate(*seconds)) {
           return badNumber("--gate", v, "a gate of 0.1, 1 or 10 seconds");
         }
         o.gateSeconds = *seconds;
         o.gateGiven = true;
         return {};
       }},
      {"--flutter-tone",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto hertz = wholeReal(v);
         if (!hertz || *hertz < 1000 || *hertz > 10000) {
           return badNumber("--flutter-tone", v, "a test tone of 1000..10000 Hz");
         }
         o.flutterToneHertz = *hertz;
         o.flutterToneGiven = true;
         return {};
       }},
      {"--timebase-ppm",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto ppm = signedReal(v);
         if (!ppm || std::abs(*ppm) > kLargestClockErrorPpm) {
           return badNumber("--timebase-ppm", v, "a clock error of -1000..1000 ppm");
         }
         o.timebasePpm = *ppm;
         return {};
       }},
      {"--calibrate-timebase",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto hertz = wholeReal(v);
         if (!hertz || *hertz <= 0) {
           return badNumber("--calibrate-timebase", v, "a true frequency above 0 Hz");
         }
         o.calibrateHertz = *hertz;
         return {};
       }},
      {"--device",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto n = wholeInteger(v);
         if (!n || *n < 0 || *n > INT32_MAX) return badNumber("--device", v, "a device number");
         o.device = static_cast<int32_t>(*n);
         return {};
       }},
      {"--output-device",
       [](MeasureOptions& o, std::string_view v) -> std::string {
         const auto n = wholeInteger(v);
         if (!n || *n < 0 || *n > INT32_MAX) {
           return badNumber("--output-device", v, "an output device number");
         }
         o.outputDevice = static_cast<int32_t>(*n);
         return {};
       }},
  };
  return table;
}

using FlagOption = std::function<void(MeasureOptions&)>;

const std::map<std::string_view, FlagOption>& flagOptions() {
  static const std::map<std::string_view, FlagOption> table = {
      {"--right", [](MeasureOptions& o) { o.rightChannel = true; }},
      {"--dbv", [](MeasureOptions& o) { o.dbv = true; }},
      {"--period", [](MeasureOptions& o) { o.period = true; }},
      {"--integer", [](MeasureOptions& o) { o.integer = true; }},
      {"--lock", [](MeasureOptions& o) { o.lock = true; }},
      {"--smooth", [](MeasureOptions& o) { o.smooth = true; }},
      {"--no-header", [](MeasureOptions& o) { o.header = false; }},
      {"--thd", [](MeasureOptions& o) { o.thd = true; }},
      {"--hires", [](MeasureOptions& o) { o.hires = true; }},
      {"--two-channel", [](MeasureOptions& o) { o.twoChannel = true; }},
      {"--flutter", [](MeasureOptions& o) { o.flutter = true; }},
      {"--noise", [](MeasureOptions& o) { o.noise = true; }},
  };
  return table;
}

ParsedOptions failure(std::string error) {
  return ParsedOptions{std::nullopt, std::move(error)};
}

// The options that ask for information instead of a measurement; with several, the first
// in this order wins.
std::optional<MeasureOptions::Action> informationAction(std::string_view name) {
  using A = MeasureOptions::Action;
  if (name == "--help" || name == "-h") return A::Help;
  if (name == "--version") return A::Version;
  if (name == "--list-devices") return A::ListDevices;
  if (name == "--list-output-devices") return A::ListOutputDevices;
  return std::nullopt;
}

// What the command line has said so far.
struct Reading {
  MeasureOptions options;
  std::optional<MeasureOptions::Action> information;
  bool deviceGiven = false;
  bool outputDeviceGiven = false;
  std::optional<std::string_view> input;
};

// "-" alone is the standard input, not an option.
bool isOption(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-';
}

// The sound file's name; there is one at most.
std::string readInputName(Reading& reading, std::string_view arg) {
  if (reading.input) return "more than one input file: \"" + std::string(arg) + "\"";
  reading.input = arg;
  return {};
}

// The option at args[i], by its name; its value follows "=" or is the next argument, which
// then moves i on. Returns the error line, empty when the option was good.
std::string readOption(Reading& reading, std::span<const std::string_view> args, std::size_t& i) {
  const std::string_view arg = args[i];
  const std::size_t equals = arg.find('=');
  const std::string_view name = arg.substr(0, equals);
  const bool valueGiven = equals != std::string_view::npos;
  const auto info = informationAction(name);
  const auto flag = flagOptions().find(name);
  if (info || flag != flagOptions().end()) {
    if (valueGiven) return "option " + std::string(name) + " takes no value";
    if (!info) {
      flag->second(reading.options);
    } else if (!reading.information || *info < *reading.information) {
      reading.information = info;
    }
    return {};
  }
  const auto valued = valueOptions().find(name);
  const bool generate = isGenerateOption(name);
  if (valued == valueOptions().end() && !generate)
    return "unknown option \"" + std::string(arg) + "\" (see --help)";
  std::string_view value;
  if (valueGiven) {
    value = arg.substr(equals + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    return "option " + std::string(name) + " needs a value";
  }
  if (name == "--device") reading.deviceGiven = true;
  if (name == "--output-device") reading.outputDeviceGiven = true;
  if (generate) return readGenerateOption(reading.options.generate, name, value);
  return valued->second(reading.options, value);
}

// The high-resolution options that only go with --hires (or the calibration); empty when the
// options agree.
std::string highResolutionProblem(const MeasureOptions& options) {
  if (options.gateGiven && !options.hires && !options.calibrateHertz) {
    return "--gate goes with --hires or --calibrate-timebase";
  }
  if (options.timebasePpm != 0 && !options.hires) return "--timebase-ppm goes with --hires";
  // The distortion meter's settings need its readings or its picture.
  const bool distortion = options.thd || !options.spectrumPath.empty();
  if (options.averages != 1 && !distortion) return "--average goes with --thd or --spectrum";
  if (options.lastHarmonic != kLastHarmonic && !distortion) {
    return "--harmonics goes with --thd or --spectrum";
  }
  if (options.flutterToneGiven && !options.flutter) return "--flutter-tone goes with --flutter";
  return {};
}

// The live generator's options: --generate SIGNAL --output-device M plays the signal and
// measures nothing; empty when the options agree (those of a file are generateOptionsProblem's).
std::string playProblem(const Reading& reading) {
  const MeasureOptions& options = reading.options;
  const GenerateOptions& generate = options.generate;
  if (!generate.signal) {
    if (reading.outputDeviceGiven && options.serveAddress.empty()) {
      return "--output-device goes with --generate or --serve";
    }
    return {};
  }
  if (!reading.outputDeviceGiven) {
    if (!generate.toPath.empty()) return {};
    return "--generate needs --to FILE.wav, the file to write the signal to, or --output-device "
           "M, the output to play it on (see --list-output-devices)";
  }
  if (!generate.toPath.empty()) return "give --generate either --to or --output-device, not both";
  if (reading.input || reading.deviceGiven || !options.serveAddress.empty()) {
    return "--generate plays a signal and measures nothing: give it no sound file, --device or "
           "--serve";
  }
  if (generate.bitsGiven) return "--bits goes with --to";
  if (generate.rateGiven) return "--rate goes with --to";
  const auto rate = GeneratorPlayer::kSampleRate;
  if (const std::string problem = generatorProblem(*generate.signal, rate); !problem.empty()) {
    return "cannot play that signal at " + std::to_string(rate) + " samples/s: " + problem;
  }
  return {};
}

// What the command does once every argument is read: information before a measurement, a
// device or a file but never both.
ParsedOptions finalAction(Reading& reading) {
  MeasureOptions& options = reading.options;
  if (reading.information) {
    options.action = *reading.information;
    return ParsedOptions{options, {}};
  }
  if (const std::string problem = highResolutionProblem(options); !problem.empty()) {
    return failure(problem);
  }
  if (const std::string problem = playProblem(reading); !problem.empty()) return failure(problem);
  if (options.generate.signal && reading.outputDeviceGiven) {
    options.action = MeasureOptions::Action::PlayGenerator;
    return ParsedOptions{options, {}};
  }
  if (options.idleGiven && options.serveAddress.empty()) {
    return failure("--idle-timeout goes with --serve");
  }
  if (const std::string problem = generateOptionsProblem(options.generate); !problem.empty()) {
    return failure(problem);
  }
  if (options.generate.signal) {
    if (reading.input || reading.deviceGiven) {
      return failure("--generate writes a file; give no sound file or --device with it");
    }
    options.action = MeasureOptions::Action::Generate;
    return ParsedOptions{options, {}};
  }
  if (!options.serveAddress.empty() &&
      (!options.plotPath.empty() || !options.spectrumPath.empty())) {
    return failure("--plot and --spectrum do not go with --serve, which never ends by itself");
  }
  if (reading.deviceGiven) {
    if (reading.input) return failure("give either a sound file or --device, not both");
    options.action = options.serveAddress.empty() ? MeasureOptions::Action::MeasureDevice
                                                  : MeasureOptions::Action::Serve;
    return ParsedOptions{options, {}};
  }
  if (!options.serveAddress.empty()) return failure("--serve needs --device N");
  if (!reading.input) return failure("no sound file given (see --help)");
  options.inputPath = std::string(*reading.input);
  return ParsedOptions{options, {}};
}

}  // namespace

ParsedOptions parseMeasureOptions(std::span<const std::string_view> args) {
  Reading reading;
  bool optionsEnded = false;  // after "--" every argument is a file name
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::string error;
    if (arg == "--" && !optionsEnded) {
      optionsEnded = true;
    } else if (optionsEnded || !isOption(arg)) {
      error = readInputName(reading, arg);
    } else {
      error = readOption(reading, args, i);
    }
    if (!error.empty()) return failure(std::move(error));
  }
  return finalAction(reading);
}

std::string_view measureUsageText() {
  return R"(Usage: qx7150-measure [options] [--] FILE      (FILE "-": the standard input)
       qx7150-measure [options] --device N
       qx7150-measure [options] --device N --serve [ADDRESS:]PORT
       qx7150-measure --list-devices
       qx7150-measure --generate SIGNAL --to FILE.wav [--bits B] [--seconds S] [--rate R]
       qx7150-measure --make-sweep FILE.wav --response F1:F2 [--sweep-seconds S]
                      [--level DBFS] [--rate R] [--bits 16|24|32]
       qx7150-measure --analyse-response STIMULUS.wav RECORDING.wav [--reference left|right]
                      [--smooth N] [--format text|csv|json] [--plot FILE]
       qx7150-measure --generate SIGNAL --output-device M [--seconds S]
       qx7150-measure --list-output-devices

Measures a sound file (WAV, FLAC, AIFF, Ogg and the other formats libsndfile reads) or a live
sound-card input with the Tavik frequency counter and AC voltmeter, and prints one line per
measurement cycle of 4096 frames: the frequency readout, the level readout and the time in
seconds from the start of the input, as the instrument's data log writes them. An incomplete
last buffer of a file is not measured. A mono file feeds both channels. A file at another
sample rate than 44100 samples/s (11025 with --mode lf) is converted to it first, and the
standard error says so. FLAC and CAF files cannot be read through a pipe.

Options (each one is the front panel's key or box of the same name):
  --mode fft|lf|traditional  counting mode (default fft)
  --right                    measure the right channel (default left)
  --level pkpk|rms|ave       level type (default pkpk)
  --dbv                      level in dBV (default V, or mV below 1 V)
  --period                   show the period in ms or us instead of the frequency
  --integer                  integer frequency readout
  --ave N                    average the frequency over N readings (AVE Fr, AVE COUNT 1..1000)
  --lock                     lock the average (no restart when the frequency moves)
  --smooth                   smooth the level
  --cal V                    calibrate: V volts read as 1 V (CAL)
  --trig P                   trigger level in percent, 1..100 (default 2)
  --no-header                leave out the header line "Frequency, Level, Time"
  --format text|csv|json     text: the data log's lines (default); csv: a header of named
                             columns in SI units, then one row per cycle; json: one JSON
                             object per cycle and line, null where there is no value
  --thd                      add the distortion readings of each cycle: fundamental Hz and V,
                             THD % and dB (harmonics 2..10), THD+N % and dB and SINAD dB
                             (20 Hz to 20 kHz), the bound THD lies below where harmonics
                             are lost in the noise, A-weighted THD+N and SINAD dB; "----"
                             where there is none
  --harmonics N              THD over harmonics 2..N (2..41, default 10)
  --average N                power-average the distortion readings over N analyses
                             (1..1000, default 1: none)
  --two-channel              add both channels' tone levels, the gain (right over left, dB)
                             and the phase (right relative to left, degrees, positive when
                             the right leads) at the tone's frequency over the newest
                             second, each with its standard uncertainty
  --imd smpte|ccif           add the intermodulation of the selected channel: SMPTE/DIN
                             (60 Hz and 7 kHz at 4:1) or CCIF (19 and 20 kHz at 1:1), % and dB
  --flutter                  add the wow-and-flutter readings of a test tone over the newest
                             10 s: weighted peak, unweighted peak and weighted RMS flutter
                             in %, drift %, speed error % and mean frequency Hz; "----"
                             where there is none
  --flutter-tone F           the test tone in Hz (1000..10000, default 3150)
  --noise                    add the noise over the newest 10 s in dBFS: unweighted
                             (20 Hz to 20 kHz), A-weighted and ITU-R 468-weighted
  --plot FILE                draw frequency and level against time to FILE (.png or .svg)
  --spectrum FILE            draw the spectrum averaged over the input, with its distortion
                             readings, to FILE (.png or .svg)
  --hires                    the high-resolution frequency (or period) in the frequency
                             column, with 7, 8 or 9 significant digits for the gate
  --gate 0.1|1|10            the high-resolution gate in seconds (default 1)
  --timebase-ppm P           correct high-resolution readings for a sound-card clock P ppm
                             fast (-1000..1000; negative: slow)
  --calibrate-timebase F     measure the input as a reference of true frequency F Hz and
                             print the clock's error instead of readings ("clock error
                             +50.00 ppm"; exit status 1 when the input holds no tone)
  --device N                 measure sound-card input N instead of a file
  --cycles N                 stop after N cycles (default: the whole file, or until stopped)
  --serve [ADDRESS:]PORT     with --device: serve SCPI remote control on PORT (address
                             127.0.0.1 unless given) until SIGINT or SIGTERM
  --idle-timeout S           with --serve: close a client silent for S seconds (default
                             300; 0: never)
  --list-devices             list the sound-card inputs with their numbers
  --generate SIGNAL          make a test signal instead of measuring: sine:FREQ[:DBFS],
                             square:FREQ[:DBFS], triangle:FREQ[:DBFS] (band-limited),
                             noise[:DBFS] (white), pink[:DBFS], smpte[:DBFS] (60 Hz and
                             7 kHz, 4:1), ccif[:DBFS] (19 and 20 kHz, 1:1); the level in
                             dBFS (default -20) is the peak, a noise's the rms, 0 dBFS being
                             a full-scale sine's
  --to FILE.wav              with --generate: write the signal to this stereo WAV file,
                             steady from its first sample to its last
  --bits 16|24|32            with --to: the file's samples (default 24; 32: float); 16 and
                             24 bits are TPDF-dithered
  --seconds S                with --to: the file's length (default 10, at most 3600); with
                             --output-device: stop playing after S seconds
  --rate R                   with --to: the file's sample rate (8000..384000, default 48000)
  --output-device M          with --generate: play the signal on sound-card output M until
                             SIGINT or SIGTERM (or for --seconds S), fading in and out; with
                             --serve: the output the remote generator (SOURce, OUTPut) plays
                             on (default 0)
  --list-output-devices      list the sound-card outputs with their numbers
  --help                     show this text
  --version                  show the program's version

Frequency response: --make-sweep writes a synchronized exponential sweep over F1..F2 Hz
(default 6 s at -6 dBFS, 48000 samples/s, 24 bits) to play through a device;
--analyse-response reads the device's recording of it and prints per frequency the magnitude
(dB), the phase (degrees, the latency taken out), H2..H5 (dBc) and THD (dB), with the latency
and the recording's clock offset found from the recording. --reference left: the left channel
is the device's input, the response is right over left. --smooth N: over 1/N octave.

Exit status: 0 measured (or written, or played), 1 the input could not be read (or the file
written, or the output opened or kept), 2 a wrong command line or a sample rate that cannot be
converted.
)";
}
