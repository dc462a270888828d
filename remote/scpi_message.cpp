#include "remote/scpi_message.h"

namespace {

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isMnemonicChar(char c) {
  return isLetter(c) || isDigit(c) || c == '_';
}

bool isWhitespace(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::size_t ScpiMessageReader::skipWhitespace() {
  const std::size_t start = at_;
  while (!atEnd() && isWhitespace(peek())) ++at_;
  return at_ - start;
}

ScpiMessageReader::Next ScpiMessageReader::next(ScpiUnit& unit) {
  unit = ScpiUnit{};
  // Empty units (";;", a ";" before the end) are passed over.
  for (;;) {
    skipWhitespace();
    if (atEnd()) return Next::End;
    if (peek() != ';') break;
    ++at_;
  }
  if (!readHeader(unit) || !readParameters(unit)) {
    at_ = message_.size();
    return Next::SyntaxError;
  }
  if (peek() == ';') ++at_;
  return Next::Unit;
}

bool ScpiMessageReader::readHeader(ScpiUnit& unit) {
  if (peek() == '*') {
    unit.common = true;
    const std::size_t start = at_++;
    while (!atEnd() && isLetter(peek())) ++at_;
    if (at_ - start < 2) return false;
    unit.header = message_.substr(start, at_ - start);
  } else {
    if (peek() == ':') {
      unit.absolute = true;
      ++at_;
    }
    const std::size_t start = at_;
    for (;;) {
      if (!isLetter(peek())) return false;  // every mnemonic begins with a letter
      while (!atEnd() && isMnemonicChar(peek())) ++at_;
      if (peek() != ':') break;
      ++at_;
    }
    unit.header = message_.substr(start, at_ - start);
  }
  if (peek() == '?') {
    unit.query = true;
    ++at_;
  }
  return true;
}

bool ScpiMessageReader::readParameters(ScpiUnit& unit) {
  const std::size_t blanks = skipWhitespace();
  if (atEnd() || peek() == ';') return true;
  if (blanks == 0) return false;  // the header runs into something that is not a parameter
  for (;;) {
    ScpiParameter parameter;
    if (!readParameter(parameter)) return false;
    unit.parameters.push_back(parameter);
    skipWhitespace();
    if (atEnd() || peek() == ';') return true;
    if (peek() != ',') return false;
    ++at_;
    skipWhitespace();
  }
}

bool ScpiMessageReader::readParameter(ScpiParameter& parameter) {
  const char c = peek();
  if (c == '"' || c == '\'') return readQuoted(parameter);
  if (isDigit(c) || c == '+' || c == '-' || c == '.') return readNumber(parameter);
  if (!isLetter(c)) return false;
  const std::size_t start = at_;
  while (!atEnd() && isMnemonicChar(peek())) ++at_;
  parameter.kind = ScpiParameterKind::Word;
  parameter.text = message_.substr(start, at_ - start);
  return true;
}

// [sign] (digits [. digits] | . digits) [E [sign] digits] [blanks unit]
bool ScpiMessageReader::readNumber(ScpiParameter& parameter) {
  const std::size_t start = at_;
  if (peek() == '+' || peek() == '-') ++at_;
  std::size_t digits = 0;
  while (isDigit(peek())) ++at_, ++digits;
  if (peek() == '.') {
    ++at_;
    while (isDigit(peek())) ++at_, ++digits;
  }
  if (digits == 0) return false;
  if (peek() == 'e' || peek() == 'E') {
    ++at_;
    if (peek() == '+' || peek() == '-') ++at_;
    if (!isDigit(peek())) return false;
    while (isDigit(peek())) ++at_;
  }
  parameter.kind = ScpiParameterKind::Number;
  parameter.text = message_.substr(start, at_ - start);
  const std::size_t beforeBlanks = at_;
  skipWhitespace();
  const std::size_t unitStart = at_;
  while (!atEnd() && (isLetter(peek()) || peek() == '%')) ++at_;
  parameter.suffix = message_.substr(unitStart, at_ - unitStart);
  if (parameter.suffix.empty()) at_ = beforeBlanks;
  return true;
}

// A quote inside the string is written twice.
bool ScpiMessageReader::readQuoted(ScpiParameter& parameter) {
  const char quote = peek();
  const std::size_t start = ++at_;
  for (;;) {
    if (atEnd()) return false;
    if (peek() == quote) {
      if (at_ + 1 < message_.size() && message_[at_ + 1] == quote) {
        at_ += 2;
        continue;
      }
      break;
    }
    ++at_;
  }
  parameter.kind = ScpiParameterKind::Text;
  parameter.text = message_.substr(start, at_ - start);
  ++at_;
  return true;
}
