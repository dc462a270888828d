#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "remote/scpi_message.h"

// What a numeric parameter may be: its range, the value DEFault stands for, and its unit
// ("HZ", "S", "V", "PCT"; empty for a plain count). MINimum and MAXimum stand for the ends of
// the range.
struct ScpiNumberRule {
  double min = 0;
  double max = 0;
  double def = 0;
  std::string_view unit;
};

// A numeric parameter's value, or the error it gives (0 when none).
struct ScpiNumber {
  double value = 0;
  int error = 0;
};

// Reads a number with an optional unit and multiplier ("100 mV", "1 kHz", "2.5 MHZ", "20 ms",
// "50 PCT", "50%"), or MIN/MAX/DEF. A string is a data type error, a unit on a plain count is
// not allowed, a unit of another quantity is invalid, a word that is none of MIN/MAX/DEF is an
// illegal value, a value outside the range is out of range.
ScpiNumber readScpiNumber(const ScpiParameter& parameter, const ScpiNumberRule& rule);

// ON/OFF or a number (0 is off, any other is on); empty for anything else.
std::optional<bool> readScpiBoolean(const ScpiParameter& parameter);

// The index of the keyword ("PTPeak", "RMS") the parameter names; empty for anything else.
std::optional<std::size_t> readScpiChoice(const ScpiParameter& parameter,
                                          std::span<const std::string_view> keywords);
