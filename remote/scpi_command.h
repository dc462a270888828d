#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "remote/remote_instrument.h"
#include "remote/scpi_message.h"
#include "remote/scpi_status.h"

struct ScpiCall;

// The quantity a client's FETCh? and READ? answer with, as CONFigure or MEASure chose it.
enum class RemoteQuantity { Frequency, Period, AcVoltage };

// One client's measurement: what it measures, and the readings count when it last INITiated
// (FETCh? then answers with a reading taken after that).
struct ScpiMeasurement {
  RemoteQuantity quantity = RemoteQuantity::Frequency;
  bool initiated = false;
  uint64_t initiatedAt = 0;
};

// What a command or query does with its unit.
using ScpiHandler = void (*)(ScpiCall& call);

// One unit being run: a handler reads its parameters, acts on the instrument, and either gives
// its answer, reports an error, or names the handler that answers once the next complete
// reading exists.
struct ScpiCall {
  const ScpiUnit& unit;
  RemoteInstrument& instrument;
  ScpiStatus& status;
  ScpiMeasurement& measurement;
  std::string answer;  // a query's answer; empty when it gives none
  ScpiHandler afterReading = nullptr;
};

// One row of the command table: the header pattern ("[SENSe:]FREQuency:MODE"), what the command
// form does and how many parameters it takes, and what the query form answers. A form that is
// null does not exist. Queries take no parameters.
struct ScpiCommand {
  std::string_view pattern;
  ScpiHandler command = nullptr;
  int parameters = 0;
  ScpiHandler query = nullptr;
};
