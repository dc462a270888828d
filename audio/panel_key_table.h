#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "audio/panel_key.h"

// One row per key of the front panel: what the panel builds its hot spot from, what the
// faceplate picture draws, and how the key is called by its control name. The hot spot of each
// key lies exactly over the key drawn on the faceplate picture. Rectangles in pixels from the
// top-left corner of the panel.
struct PanelKeyRow {
  std::string_view controlName;  // the hot spot's control name
  PanelKey key;
  int x, y, width, height;
  std::string_view legend;  // the legend on the key
  std::string_view group;   // the bracket caption of its group, empty when in none
  bool drawn;               // drawn on the faceplate picture; EXIT is a label of the panel
};

inline constexpr std::array<PanelKeyRow, 23> kPanelKeyTable{{
    {"Label11", PanelKey::Traditional, 32, 160, 65, 25, "Trad.", "Counter Mode", true},
    {"Label12", PanelKey::Lf, 32, 192, 65, 25, "LF", "Counter Mode", true},
    {"Label13", PanelKey::Fft, 32, 224, 65, 25, "FFT", "Counter Mode", true},
    {"Label14", PanelKey::HzMs, 112, 160, 57, 25, "Hz/ms", "", true},
    {"Label15", PanelKey::Start, 200, 152, 97, 41, "START", "", true},
    {"Label16", PanelKey::Stop, 320, 152, 89, 41, "STOP", "", true},
    {"Label17", PanelKey::LeftRight, 440, 160, 65, 25, "L / R", "", true},
    {"Label18", PanelKey::StartLog, 520, 160, 57, 25, "Start", "Data Log", true},
    {"Label19", PanelKey::EndLog, 512, 192, 65, 25, "End", "Data Log", true},
    {"Label20", PanelKey::Recall, 512, 224, 65, 25, "Recall", "Data Log", true},
    {"Label21", PanelKey::Cal, 120, 216, 57, 25, "Set", "ACVM Cal", true},
    {"Label22", PanelKey::Reset, 184, 216, 65, 25, "Clr", "ACVM Cal", true},
    {"Label24", PanelKey::IntegerReadout, 272, 216, 65, 25, "0/0.00", "", true},
    {"Label25", PanelKey::AveFr, 352, 216, 65, 25, "Ave", "Frequency", true},
    {"Label26", PanelKey::Lock, 424, 216, 57, 25, "Lock", "Frequency", true},
    {"Label27", PanelKey::Pkpk, 48, 264, 65, 25, "pk-pk", "ACVM Mode", true},
    {"Label28", PanelKey::Rms, 120, 264, 57, 25, "RMS", "ACVM Mode", true},
    {"Label29", PanelKey::Ave, 184, 264, 57, 25, "AVE", "ACVM Mode", true},
    {"Label30", PanelKey::Help, 272, 264, 65, 25, "Help", "", true},
    {"Label31", PanelKey::Volts, 352, 264, 65, 25, "Volts", "ACVM Units", true},
    {"Label32", PanelKey::Dbv, 424, 264, 57, 25, "dBV", "ACVM Units", true},
    {"Label33", PanelKey::Smooth, 488, 264, 57, 25, "Smooth", "ACVM Units", true},
    // EXIT: the "X" on the metal, 21.33 pixels from the top.
    {"Label10", PanelKey::Exit, 576, 21, 9, 17, "X", "", false},
}};

// The table lists the keys in the order of PanelKey, so a key's row is found by its number.
constexpr bool panelKeyTableInKeyOrder() {
  for (std::size_t i = 0; i < kPanelKeyTable.size(); ++i) {
    if (static_cast<std::size_t>(kPanelKeyTable[i].key) != i) return false;
  }
  return true;
}
static_assert(panelKeyTableInKeyOrder());

// The row of a key.
constexpr const PanelKeyRow& panelKeyRow(PanelKey key) {
  return kPanelKeyTable[static_cast<std::size_t>(key)];
}

// The row of the key with this control name ("Label25"), or nullptr when no key has it.
constexpr const PanelKeyRow* panelKeyRowNamed(std::string_view controlName) {
  for (const PanelKeyRow& row : kPanelKeyTable) {
    if (row.controlName == controlName) return &row;
  }
  return nullptr;
}
