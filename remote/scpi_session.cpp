#include "remote/scpi_session.h"

#include "remote/scpi_error.h"
#include "remote/scpi_header.h"

namespace {

bool printable(std::string_view message) {
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte > 0x7e) return false;
  }
  return true;
}

// SCPI's "not a number": the answer of a reading that does not exist.
constexpr std::string_view kNotANumber = "9.91E+37";

}  // namespace

ScpiSession::ScpiSession(std::span<const ScpiCommand> commands, RemoteInstrument& instrument)
    : commands_(commands), instrument_(instrument) {}

bool ScpiSession::receive(std::string_view message) {
  if (waiting()) return false;
  if (!printable(message)) {
    status_.reportError(scpi_error::kCommand);
    return true;
  }
  message_.assign(message);
  reader_ = ScpiMessageReader(message_);
  answers_.clear();
  answered_ = false;
  runUnits();
  return true;
}

void ScpiSession::update() {
  if (!waiting()) return;
  const ReadingCount& readings = instrument_.readings;
  if (readings.completed >= readingWanted_) {
    ScpiCall call{unit_, instrument_, status_, measurement_, {}, nullptr};
    afterReading_(call);
    afterReading_ = nullptr;
    if (!call.answer.empty()) {
      if (answered_) answers_ += ';';
      answers_ += call.answer;
      answered_ = true;
    }
  } else if (!instrument_.capture.capturing()) {
    // Capture stopped (STOP, *RST or ABORt of another client, a failed input): the reading
    // will not come.
    afterReading_ = nullptr;
    status_.reportError(scpi_error::kDataStale);
    if (answered_) answers_ += ';';
    answers_ += kNotANumber;
    answered_ = true;
  } else {
    return;
  }
  runUnits();
}

void ScpiSession::runUnits() {
  while (!waiting()) {
    const ScpiMessageReader::Next next = reader_.next(unit_);
    if (next == ScpiMessageReader::Next::End) break;
    if (next == ScpiMessageReader::Next::SyntaxError) {
      status_.reportError(scpi_error::kSyntax);
      break;
    }
    runUnit();
  }
  if (!waiting()) finishMessage();
}

void ScpiSession::runUnit() {
  const ScpiCommand* command = find();
  const ScpiHandler handler = command == nullptr ? nullptr
                              : unit_.query      ? command->query
                                                 : command->command;
  if (handler == nullptr) {
    status_.reportError(scpi_error::kUndefinedHeader);
    return;
  }
  const int wanted = unit_.query ? 0 : command->parameters;
  const int given = static_cast<int>(unit_.parameters.size());
  if (given != wanted) {
    status_.reportError(given < wanted ? scpi_error::kMissingParameter
                                       : scpi_error::kParameterNotAllowed);
    return;
  }
  ScpiCall call{unit_, instrument_, status_, measurement_, {}, nullptr};
  handler(call);
  if (call.afterReading != nullptr) {
    afterReading_ = call.afterReading;
    // The next complete reading: one that starts after this query. A cycle that runs now (the
    // query came at one of its yield points) began before it.
    const ReadingCount& readings = instrument_.readings;
    readingWanted_ = readings.completed + (readings.cycleRunning ? 2 : 1);
    return;
  }
  if (unit_.query && !call.answer.empty()) {
    if (answered_) answers_ += ';';
    answers_ += call.answer;
    answered_ = true;
  }
}

// A relative header continues the path of the unit before it ("FREQ:MODE FFT;AVER ON" sets
// FREQ:AVER); when that names no command, it is read from the root.
const ScpiCommand* ScpiSession::find() {
  const auto lookUp = [this](std::string_view header) -> const ScpiCommand* {
    for (const ScpiCommand& command : commands_) {
      if (scpiHeaderMatches(command.pattern, header)) return &command;
    }
    return nullptr;
  };
  if (unit_.common) return lookUp(unit_.header);
  std::string header(unit_.header);
  const ScpiCommand* found = nullptr;
  if (!unit_.absolute && !path_.empty()) {
    const std::string continued = path_ + header;
    found = lookUp(continued);
    if (found != nullptr) header = continued;
  }
  if (found == nullptr) found = lookUp(header);
  const std::size_t lastColon = header.rfind(':');
  path_ = lastColon == std::string::npos ? std::string() : header.substr(0, lastColon + 1);
  return found;
}

void ScpiSession::finishMessage() {
  path_.clear();
  if (!answered_) return;
  output_ += answers_;
  output_ += '\n';
  answers_.clear();
  answered_ = false;
}
