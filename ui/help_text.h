#pragma once

#include <array>
#include <string>
#include <string_view>

// The help text of the help window: 62 fixed lines.
inline constexpr int kHelpLineCount = 62;
const std::array<std::string_view, kHelpLineCount>& helpLines();

// The lines joined by CR LF, none after the last: the text the help window's Text1 is given.
std::string helpText();
