#include "remote/remote_reading.h"

#include "audio/cycle_reading.h"
#include "remote/scpi_command.h"

std::optional<double> remoteReading(const RemoteInstrument& instrument, RemoteQuantity quantity) {
  const InstrumentState& state = instrument.state;
  const HighResolutionCounter* hires =
      instrument.highResolution != nullptr ? &instrument.highResolution->counter() : nullptr;
  const CycleReading reading = cycleReading(state, hires);
  switch (quantity) {
    case RemoteQuantity::Frequency:
      return reading.frequencyHz;
    case RemoteQuantity::Period:
      return reading.periodS;
    case RemoteQuantity::AcVoltage:
      return state.DbvUnits != 0 ? reading.levelDbv : reading.levelV;
  }
  return std::nullopt;
}
