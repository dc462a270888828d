#include "ui/panel_options.h"

namespace {

constexpr std::string_view kRemote = "--remote";

}  // namespace

std::string panelUsageText() {
  return R"(Usage: tavik-counter [--remote [ADDRESS:]PORT] [Qt options]
The frequency counter and AC voltmeter on the sound card's input, with its front panel.

  --remote [ADDRESS:]PORT  serve SCPI remote control over TCP on PORT (127.0.0.1 unless an
                           address is given)
  --help                   show this text
  --version                show the program's version
Qt's standard options (such as -platform) are accepted.

Keyboard: Tab walks the keys, Space or Enter presses one; F1 Help, F5 START, Esc STOP,
Ctrl+Q X (saves the settings), Ctrl+C copies the readings.
Exit status: 0 ended, 1 no sound input, 2 a wrong command line.
)";
}

std::optional<std::string> panelOptionAnswer(const std::vector<std::string_view>& arguments,
                                             std::string_view version) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == kRemote) {
      ++i;  // its value, whatever it is
    } else if (arguments[i] == "--help" || arguments[i] == "-h") {
      return panelUsageText();
    } else if (arguments[i] == "--version") {
      return "tavik-counter " + std::string(version) + "\n";
    }
  }
  return std::nullopt;
}

std::optional<std::string> unknownPanelArgument(const std::vector<std::string_view>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == kRemote) {
      ++i;  // a missing or bad value is --remote's own message
    } else if (argument.starts_with("--remote=")) {
      continue;
    } else if (argument.starts_with("-")) {
      return "unknown option \"" + std::string(argument) + "\" (see --help)";
    } else {
      return "unexpected argument \"" + std::string(argument) + "\" (see --help)";
    }
  }
  return std::nullopt;
}
