#pragma once

#include <optional>

#include "remote/remote_instrument.h"
#include "remote/scpi_command.h"

// The newest reading of `quantity` as the displays show it (the high-resolution frequency while
// it is on), in hertz, seconds, or the level in the unit UNIT:VOLTage chose (volts or dBV).
// None where the display shows no reading or the input carried no signal.
std::optional<double> remoteReading(const RemoteInstrument& instrument, RemoteQuantity quantity);
