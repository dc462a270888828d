#include "app/measure/response_options.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "app/measure/measure_options.h"
#include "app/measure/sound_file_writer.h"

namespace {

std::optional<double> real(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> whole(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string bad(std::string_view option, std::string_view value, std::string_view want) {
  return "bad value for " + std::string(option) + ": \"" + std::string(value) + "\" (" +
         std::string(want) + ")";
}

bool endsWithPicture(std::string_view name) {
  if (name.size() < 5) return false;
  std::string suffix(name.substr(name.size() - 4));
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".png" || suffix == ".svg";
}

// Applies the option `name` with its value; the error line, or nothing.
std::string apply(ParsedResponse& parsed, bool& bandGiven, std::string_view name,
                  std::string_view value) {
  ResponseCommand& c = *parsed.command;
  if (name == "--make-sweep") {
    c.kind = ResponseCommand::Kind::MakeSweep;
    c.sweepPath = std::string(value);
  } else if (name == "--response") {
    const auto colon = value.find(':');
    const auto low = real(value.substr(0, colon));
    const auto high =
        colon == std::string_view::npos ? std::nullopt : real(value.substr(colon + 1));
    if (!low || !high || *low <= 0 || *high <= *low) {
      return bad(name, value, "F1:F2 in Hz, F1 below F2");
    }
    c.bandLow = *low;
    c.bandHigh = *high;
    bandGiven = true;
  } else if (name == "--sweep-seconds") {
    const auto s = real(value);
    if (!s || *s < 0.5 || *s > 60) return bad(name, value, "0.5..60 seconds");
    c.seconds = *s;
  } else if (name == "--level") {
    const auto dbfs = real(value);
    if (!dbfs || *dbfs > 0 || *dbfs < -60) return bad(name, value, "-60..0 dBFS");
    c.levelDbfs = *dbfs;
  } else if (name == "--rate") {
    const auto r = whole(value);
    if (!r || *r < 8000 || *r > 384000) return bad(name, value, "8000..384000 samples/s");
    c.rate = *r;
  } else if (name == "--bits") {
    const auto b = whole(value);
    if (!b || !SoundFileWriter::bitsAccepted(*b)) return bad(name, value, "16, 24 or 32");
    c.bits = *b;
  } else if (name == "--reference") {
    if (value != "left" && value != "right") return bad(name, value, "left or right");
    c.referenceChannel = value == "left" ? 0 : 1;
  } else if (name == "--smooth") {
    const auto n = whole(value);
    if (!n || *n < 1 || *n > 96) return bad(name, value, "1/N octave, N 1..96");
    c.smoothing = *n;
  } else if (name == "--format") {
    if (value == "text")
      parsed.format = OutputFormat::Text;
    else if (value == "csv")
      parsed.format = OutputFormat::Csv;
    else if (value == "json")
      parsed.format = OutputFormat::Json;
    else
      return bad(name, value, "text, csv or json");
  } else if (name == "--plot") {
    if (!endsWithPicture(value)) return bad(name, value, "a .png or .svg file");
    c.plotPath = std::string(value);
  } else {
    return "option " + std::string(name) + " does not go with --make-sweep or --analyse-response";
  }
  return {};
}

// The options that go with only one of the two commands.
std::string mismatch(const ResponseCommand& c, bool bandGiven, bool analyseGiven, bool sweepGiven,
                     std::span<const std::string_view> args) {
  if (analyseGiven && sweepGiven) return "give either --make-sweep or --analyse-response";
  auto given = [&](std::string_view name) {
    for (const auto a : args) {
      if (a == name || (a.starts_with(name) && a.size() > name.size() && a[name.size()] == '=')) {
        return true;
      }
    }
    return false;
  };
  if (c.kind == ResponseCommand::Kind::MakeSweep) {
    if (!bandGiven) return "--make-sweep needs --response F1:F2";
    for (const char* name : {"--reference", "--smooth", "--format", "--plot"}) {
      if (given(name)) return std::string(name) + " goes with --analyse-response";
    }
  } else {
    for (const char* name : {"--response", "--sweep-seconds", "--level", "--rate", "--bits"}) {
      if (given(name)) {
        return std::string(name) + " goes with --make-sweep (the stimulus file holds the sweep's)";
      }
    }
  }
  return {};
}

}  // namespace

bool asksForResponse(std::span<const std::string_view> args) {
  for (const auto a : args) {
    if (a == "--") return false;
    if (a == "--make-sweep" || a == "--analyse-response" || a.starts_with("--make-sweep=")) {
      return true;
    }
  }
  return false;
}

ParsedResponse parseResponseCommand(std::span<const std::string_view> args) {
  ParsedResponse parsed;
  parsed.format = OutputFormat::Text;
  parsed.command.emplace();
  bool bandGiven = false, analyseGiven = false, sweepGiven = false;
  auto fail = [&](std::string error) {
    parsed.command.reset();
    parsed.error = std::move(error);
    return parsed;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--analyse-response") {
      if (i + 2 >= args.size()) return fail("--analyse-response needs STIMULUS.wav RECORDING.wav");
      parsed.command->kind = ResponseCommand::Kind::Analyse;
      parsed.command->stimulusPath = std::string(args[i + 1]);
      parsed.command->recordingPath = std::string(args[i + 2]);
      analyseGiven = true;
      i += 2;
      continue;
    }
    if (arg.size() < 3 || !arg.starts_with("--")) {
      return fail("unexpected argument \"" + std::string(arg) + "\" (see --help)");
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return fail("option " + std::string(name) + " needs a value");
    }
    if (name == "--make-sweep") sweepGiven = true;
    if (std::string error = apply(parsed, bandGiven, name, value); !error.empty()) {
      return fail(std::move(error));
    }
  }
  if (std::string error = mismatch(*parsed.command, bandGiven, analyseGiven, sweepGiven, args);
      !error.empty()) {
    return fail(std::move(error));
  }
  return parsed;
}
