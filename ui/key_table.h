#pragma once

#include <array>
#include <string_view>

// The keys of the front panel: the hot spot of each key lies exactly over the key drawn on the
// faceplate picture, so the panel and the program that draws the picture share this table.
// Rectangles in pixels from the top-left corner of the panel.
struct KeyPlace {
  std::string_view controlName;  // the hot spot's control name
  std::string_view legend;       // the legend drawn on the key
  std::string_view group;        // the bracket caption of its group, empty when in none
  int x, y, width, height;
};

inline constexpr std::array<KeyPlace, 22> kKeyTable{{
    {"Label11", "Trad.", "Counter Mode", 32, 160, 65, 25},
    {"Label12", "LF", "Counter Mode", 32, 192, 65, 25},
    {"Label13", "FFT", "Counter Mode", 32, 224, 65, 25},
    {"Label14", "Hz/ms", "", 112, 160, 57, 25},
    {"Label15", "START", "", 200, 152, 97, 41},
    {"Label16", "STOP", "", 320, 152, 89, 41},
    {"Label17", "L / R", "", 440, 160, 65, 25},
    {"Label18", "Start", "Data Log", 520, 160, 57, 25},
    {"Label19", "End", "Data Log", 512, 192, 65, 25},
    {"Label20", "Recall", "Data Log", 512, 224, 65, 25},
    {"Label21", "Set", "ACVM Cal", 120, 216, 57, 25},
    {"Label22", "Clr", "ACVM Cal", 184, 216, 65, 25},
    {"Label24", "0/0.00", "", 272, 216, 65, 25},
    {"Label25", "Ave", "Frequency", 352, 216, 65, 25},
    {"Label26", "Lock", "Frequency", 424, 216, 57, 25},
    {"Label27", "pk-pk", "ACVM Mode", 48, 264, 65, 25},
    {"Label28", "RMS", "ACVM Mode", 120, 264, 57, 25},
    {"Label29", "AVE", "ACVM Mode", 184, 264, 57, 25},
    {"Label30", "Help", "", 272, 264, 65, 25},
    {"Label31", "Volts", "ACVM Units", 352, 264, 65, 25},
    {"Label32", "dBV", "ACVM Units", 424, 264, 57, 25},
    {"Label33", "Smooth", "ACVM Units", 488, 264, 57, 25},
}};

// The faceplate's title line, which the drag strip Label35 covers.
inline constexpr int kTitleStripX = 40, kTitleStripY = 8, kTitleStripWidth = 521,
                     kTitleStripHeight = 25;

// The black display window of the faceplate (its left, top, right and bottom edges).
inline constexpr int kDisplayLeft = 43, kDisplayTop = 31, kDisplayRight = 566, kDisplayBottom = 123;

// The size of the panel's client area and of the faceplate picture (one column wider).
inline constexpr int kPanelWidth = 610, kPanelHeight = 307;
inline constexpr int kFaceplateWidth = 611, kFaceplateHeight = 307;
