#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command line of the panel program tavik-counter, beside Qt's own options (-platform,
// -style, ...), which Qt takes out of the arguments before these are read.

// What --help prints.
std::string panelUsageText();

// The answer to --help or --version (the first of them on the line), to be printed before
// anything starts, so that they answer without a display; none when neither is given.
std::optional<std::string> panelOptionAnswer(const std::vector<std::string_view>& arguments,
                                             std::string_view version);

// The first argument the panel does not know, with the reason, e.g. "unknown option --x";
// none when every argument is known. `arguments` holds the program's name first.
std::optional<std::string> unknownPanelArgument(const std::vector<std::string_view>& arguments);
