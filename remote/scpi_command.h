#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "remote/remote_instrument.h"
#include "remote/scpi_message.h"
#include "remote/scpi_status.h"

struct ScpiCall;

// The quantity a client's FETCh? and READ? answer with, as CONFigure or MEASure chose it.
enum class RemoteQuantity { Frequency, Period, AcVoltage };

// One client's measurement: what it measures, how many readings an INITiate takes, and the
// readings of the acquisition INITiate started. The readings are those of cycles that started
// after the INITiate and after the last change of the measurement; a change while they are
// being taken starts them again.
struct ScpiMeasurement {
  static constexpr int kMaxSamples = 10000;

  RemoteQuantity quantity = RemoteQuantity::Frequency;
  int sampleCount = 1;               // SAMPle:COUNt
  bool statistics = false;           // CALCulate:AVERage:STATe
  bool initiated = false;            // INITiate: readings are taken (or were, until sampleCount)
  uint64_t takeFrom = 0;             // the reading count of the first reading to take
  uint64_t lastTaken = 0;            // the reading count of the last reading taken
  std::vector<double> taken;         // in the quantity's unit; NaN where there was no reading
  MeasuredWith takenWith;            // the settings the readings were taken with
  bool completionAnnounced = false;  // *OPC came while readings were still being taken

  bool complete() const { return static_cast<int>(taken.size()) >= sampleCount; }
};

// What a command or query does with its unit.
using ScpiHandler = void (*)(ScpiCall& call);

// What a handler's answer waits for: nothing, the next complete reading, or the end of the
// client's acquisition.
enum class ScpiWait { None, NextReading, Acquisition };

// One unit being run: a handler reads its parameters, acts on the instrument, and either gives
// its answer, reports an error, or names the handler that answers once what it waits for has
// come.
struct ScpiCall {
  const ScpiUnit& unit;
  RemoteInstrument& instrument;
  ScpiStatus& status;
  ScpiMeasurement& measurement;
  std::string answer;  // a query's answer; empty when it gives none
  ScpiHandler afterReading = nullptr;
  ScpiWait wait = ScpiWait::NextReading;  // what afterReading waits for
};

// One row of the command table: the header pattern ("[SENSe:]FREQuency:MODE"), what the command
// form does and how many parameters it takes (`parameters`, and up to `optionalParameters`
// more), and what the query form answers with up to `queryParameters` parameters. A form that
// is null does not exist.
struct ScpiCommand {
  std::string_view pattern;
  ScpiHandler command = nullptr;
  int parameters = 0;
  ScpiHandler query = nullptr;
  int optionalParameters = 0;
  int queryParameters = 0;
};
