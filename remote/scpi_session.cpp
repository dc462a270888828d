#include "remote/scpi_session.h"

#include <cmath>
#include <limits>

#include "remote/remote_reading.h"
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

// The longest mnemonic of a header, and of a keyword parameter.
constexpr std::size_t kLongestMnemonic = 12;

bool hasLongMnemonic(std::string_view header) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = header.find(':', start);
    const std::size_t end = colon == std::string_view::npos ? header.size() : colon;
    if (end - start > kLongestMnemonic) return true;
    if (colon == std::string_view::npos) return false;
    start = colon + 1;
  }
}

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

bool ScpiSession::busy() const {
  return waiting() || (measurement_.initiated && !measurement_.complete());
}

// A reading of a cycle that started after the INITiate and after the last change of the
// measurement joins the acquisition; a change while it runs (a command's, or a key's on the
// panel) starts it again.
void ScpiSession::takeReading() {
  ScpiMeasurement& m = measurement_;
  if (!m.initiated || m.complete()) return;
  const ReadingCount& readings = instrument_.readings;
  if (readings.freshFrom > m.takeFrom) {
    m.taken.clear();
    m.takeFrom = readings.freshFrom;
  }
  if (readings.completed < m.takeFrom || readings.completed == m.lastTaken ||
      !freshReading(readings, instrument_.state)) {
    return;
  }
  // A key the operator pressed on the panel meanwhile: the readings start again too.
  if (!m.taken.empty() && readings.lastWith != m.takenWith) m.taken.clear();
  m.takenWith = readings.lastWith;
  const auto value = remoteReading(instrument_, m.quantity);
  const uint16_t bit = m.quantity == RemoteQuantity::AcVoltage ? ScpiStatus::kVoltageQuestionable
                                                               : ScpiStatus::kFrequencyQuestionable;
  status_.questionable().set(bit, !value);
  m.taken.push_back(value.value_or(std::numeric_limits<double>::quiet_NaN()));
  m.lastTaken = readings.completed;
  if (m.complete()) {
    status_.operation().set(ScpiStatus::kMeasuring, false);
    if (m.completionAnnounced) status_.operationComplete();
    m.completionAnnounced = false;
  }
}

bool ScpiSession::readyToAnswer() const {
  if (wait_ == ScpiWait::Acquisition) return !measurement_.initiated || measurement_.complete();
  const ReadingCount& readings = instrument_.readings;
  return readings.completed >= readingWanted_ && freshReading(readings, instrument_.state);
}

void ScpiSession::answer(const std::string& text) {
  if (text.empty()) return;
  if (answered_) answers_ += ';';
  answers_ += text;
  answered_ = true;
}

void ScpiSession::update() {
  takeReading();
  if (!waiting()) return;
  ScpiCall call{unit_, instrument_, status_, measurement_, {}, nullptr};
  if (readyToAnswer()) {
    afterReading_(call);
  } else if (!instrument_.capture.capturing()) {
    // Capture stopped (STOP, *RST or ABORt of another client, a failed input): the reading
    // will not come. A query about the acquisition answers with what it has.
    status_.reportError(scpi_error::kDataStale);
    status_.operation().set(ScpiStatus::kMeasuring, false);
    if (wait_ == ScpiWait::Acquisition) {
      afterReading_(call);
    } else {
      call.answer = kNotANumber;
    }
  } else {
    return;
  }
  afterReading_ = nullptr;
  wait_ = ScpiWait::None;
  answer(call.answer);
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

// Mnemonics of at most 12 characters, in the header and in keyword parameters.
bool ScpiSession::checkLengths() {
  if (hasLongMnemonic(unit_.header)) {
    status_.reportError(scpi_error::kMnemonicTooLong);
    return false;
  }
  for (const ScpiParameter& parameter : unit_.parameters) {
    if (parameter.kind == ScpiParameterKind::Word && parameter.text.size() > kLongestMnemonic) {
      status_.reportError(scpi_error::kCharacterDataTooLong);
      return false;
    }
  }
  return true;
}

void ScpiSession::runUnit() {
  if (!checkLengths()) return;
  const ScpiCommand* command = find();
  const ScpiHandler handler = command == nullptr ? nullptr
                              : unit_.query      ? command->query
                                                 : command->command;
  if (handler == nullptr) {
    status_.reportError(scpi_error::kUndefinedHeader);
    return;
  }
  const int least = unit_.query ? 0 : command->parameters;
  const int most =
      unit_.query ? command->queryParameters : command->parameters + command->optionalParameters;
  const int given = static_cast<int>(unit_.parameters.size());
  if (given < least || given > most) {
    status_.reportError(given < least ? scpi_error::kMissingParameter
                                      : scpi_error::kParameterNotAllowed);
    return;
  }
  ScpiCall call{unit_, instrument_, status_, measurement_, {}, nullptr};
  handler(call);
  if (call.afterReading != nullptr) {
    afterReading_ = call.afterReading;
    wait_ = call.wait;
    // The next complete reading: one that starts after this query.
    readingWanted_ = nextReadingCount(instrument_.readings);
    // What it waits for may be there already (an acquisition that completed).
    if (wait_ == ScpiWait::Acquisition && readyToAnswer()) {
      ScpiCall now{unit_, instrument_, status_, measurement_, {}, nullptr};
      afterReading_(now);
      afterReading_ = nullptr;
      wait_ = ScpiWait::None;
      if (unit_.query) answer(now.answer);
    }
    return;
  }
  if (unit_.query) answer(call.answer);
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
