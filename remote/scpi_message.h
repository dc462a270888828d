#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The kinds of parameter a program message carries.
enum class ScpiParameterKind {
  Number,  // decimal number, optionally followed by a unit ("1.5", "-2E3", "100 mV")
  Word,    // character data ("ON", "FFT", "MAX")
  Text,    // quoted string, its content as received between the quotes
};

struct ScpiParameter {
  ScpiParameterKind kind = ScpiParameterKind::Word;
  std::string_view text;
  std::string_view suffix;  // Number: the unit after it, empty when none
};

// One program message unit: a header, "?" for a query, and its parameters.
struct ScpiUnit {
  std::string_view header;  // mnemonics joined by ":", without a leading ":" and the "?"
  bool absolute = false;    // the header began with ":" (it does not continue the last path)
  bool common = false;      // a "*" command such as *IDN?
  bool query = false;
  std::vector<ScpiParameter> parameters;
};

// Reads one program message (a line without its terminator) unit by unit, as units are
// separated by ";". A syntax error ends the message: the units before it stand.
class ScpiMessageReader {
 public:
  explicit ScpiMessageReader(std::string_view message) : message_(message) {}

  enum class Next { Unit, End, SyntaxError };
  Next next(ScpiUnit& unit);

 private:
  bool readHeader(ScpiUnit& unit);
  bool readParameters(ScpiUnit& unit);
  bool readParameter(ScpiParameter& parameter);
  bool readNumber(ScpiParameter& parameter);
  bool readQuoted(ScpiParameter& parameter);
  std::size_t skipWhitespace();
  bool atEnd() const { return at_ >= message_.size(); }
  char peek() const { return atEnd() ? '\0' : message_[at_]; }

  std::string_view message_;
  std::size_t at_ = 0;
};
