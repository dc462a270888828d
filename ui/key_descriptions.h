#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "audio/panel_key.h"

// What each key of the front panel is called and does, in words for its tooltip and for a
// screen reader, and the keyboard shortcut that presses it (empty when it has none; every key
// is also reached by Tab and pressed by Space or Enter). In the order of PanelKey.
struct KeyDescription {
  PanelKey key;
  std::string_view name;      // the key's accessible name
  std::string_view does;      // what a press does
  std::string_view shortcut;  // in QKeySequence's portable form, e.g. "Ctrl+Q"
};

inline constexpr std::array<KeyDescription, 23> kKeyDescriptions{{
    {PanelKey::Traditional, "Traditional", "Counting mode: pulse counting against the trig level",
     ""},
    {PanelKey::Lf, "LF", "Counting mode: FFT at 11025 samples per second", ""},
    {PanelKey::Fft, "FFT", "Counting mode: FFT at 44100 samples per second", ""},
    {PanelKey::HzMs, "Hz/ms", "Frequency or period readout", ""},
    {PanelKey::Start, "START", "Start measuring", "F5"},
    {PanelKey::Stop, "STOP", "Stop measuring", "Esc"},
    {PanelKey::LeftRight, "L / R", "Measure the left or the right channel", ""},
    {PanelKey::StartLog, "Data Log Start", "Start a data log: asks for the interval and a file",
     ""},
    {PanelKey::EndLog, "Data Log End", "End the data log", ""},
    {PanelKey::Recall, "Data Log Recall", "Open a log file", ""},
    {PanelKey::Cal, "ACVM Cal Set", "Make the present level read 1.000 V from now on", ""},
    {PanelKey::Reset, "ACVM Cal Clr", "Clear the level calibration", ""},
    {PanelKey::IntegerReadout, "0/0.00", "Whole hertz or one decimal", ""},
    {PanelKey::AveFr, "Frequency Ave", "Average the last Ave count frequency readings", ""},
    {PanelKey::Lock, "Frequency Lock", "Keep the average from restarting when the input moves", ""},
    {PanelKey::Pkpk, "pk-pk", "Level type: peak to peak", ""},
    {PanelKey::Rms, "RMS", "Level type: RMS", ""},
    {PanelKey::Ave, "AVE", "Level type: average", ""},
    {PanelKey::Help, "Help", "Choose the input device and read the help", "F1"},
    {PanelKey::Volts, "Volts", "Level in volts (millivolts below 1 V)", ""},
    {PanelKey::Dbv, "dBV", "Level in dBV", ""},
    {PanelKey::Smooth, "Smooth", "Average the level over the last Ave count readings", ""},
    {PanelKey::Exit, "Exit", "Save the settings and end the program", "Ctrl+Q"},
}};

constexpr bool keyDescriptionsInKeyOrder() {
  for (std::size_t i = 0; i < kKeyDescriptions.size(); ++i) {
    if (static_cast<std::size_t>(kKeyDescriptions[i].key) != i) return false;
  }
  return true;
}
static_assert(keyDescriptionsInKeyOrder());

constexpr const KeyDescription& keyDescription(PanelKey key) {
  return kKeyDescriptions[static_cast<std::size_t>(key)];
}
