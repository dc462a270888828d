#pragma once

#include <span>

#include "remote/scpi_command.h"

// The instrument's commands: each presses the panel's key or sets the edit box of the same
// meaning (through pressPanelKey), so that the panel always shows what a client set. None reads
// or writes a file, starts a program, moves the server or ends the program.
std::span<const ScpiCommand> instrumentCommands();

// *IDN?'s answer.
inline constexpr std::string_view kScpiMaker = "Orrelin Laboratories";
inline constexpr std::string_view kScpiModel = "QX-7150";
