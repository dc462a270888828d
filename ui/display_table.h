#pragma once

#include <QtCore/qnamespace.h>

#include <array>
#include <string_view>

#include "core/panel_element.h"

// The display window of the front panel: where each text element and edit box lies, how it
// looks and what it holds when the panel opens. Rectangles in pixels from the top-left corner of
// the panel. The keys are in audio/panel_key_table.h.

enum class FontKind { Default, Readout, UnitCaption };

// A text element of the display window. All have an opaque black background.
struct DisplayPlace {
  std::string_view controlName;
  int x, y, width, height;
  FontKind font;
  bool amber;  // amber text, else light
  Qt::Alignment alignment;
  std::string_view text;
  bool visible;
};

inline constexpr Qt::Alignment kAlignCentre = Qt::AlignHCenter | Qt::AlignTop;
inline constexpr Qt::Alignment kAlignLeft = Qt::AlignLeft | Qt::AlignTop;
inline constexpr Qt::Alignment kAlignRight = Qt::AlignRight | Qt::AlignTop;

inline constexpr std::array<DisplayPlace, 15> kDisplayTable{{
    {"Label36", 96, 40, 161, 33, FontKind::Readout, true, kAlignCentre, "0.0", true},
    {"Label1", 256, 48, 41, 17, FontKind::UnitCaption, false, kAlignCentre, "Hz", true},
    {"Label37", 360, 40, 153, 33, FontKind::Readout, true, kAlignCentre, "0.0", true},
    {"Label23", 512, 48, 33, 17, FontKind::UnitCaption, false, kAlignCentre, "V", true},
    {"Label38", 88, 82, 65, 17, FontKind::Default, false, kAlignLeft, "Trig level", true},
    {"Label39", 472, 82, 49, 17, FontKind::Default, false, kAlignRight, "Ave count", true},
    {"Label5", 72, 104, 57, 17, FontKind::Default, false, kAlignLeft, "Traditional", true},
    {"Label9", 144, 104, 25, 17, FontKind::Default, false, kAlignLeft, "Set", false},
    {"Label7", 184, 104, 33, 17, FontKind::Default, false, kAlignLeft, "pkpk", true},
    {"Label34", 240, 104, 41, 17, FontKind::Default, false, kAlignLeft, "Ave Fr", false},
    {"Label6", 344, 104, 25, 17, FontKind::Default, false, kAlignLeft, "Lock", false},
    {"Label8", 400, 104, 41, 17, FontKind::Default, false, kAlignLeft, "Smooth", false},
    {"Label4", 464, 104, 33, 17, FontKind::Default, false, kAlignLeft, "Left", true},
    {"Label3", 520, 104, 25, 17, FontKind::Default, false, kAlignLeft, "LOG", false},
    // The run lamp: a square whose background colour is the state.
    {"Label2", 301, 104, 10, 10, FontKind::Default, false, kAlignLeft, "", true},
}};

// The edit boxes, in their tab order: AVE COUNT first, then the trig level.
struct EditBoxPlace {
  PanelElement element;
  int x, y, width, height;
  std::string_view text;
};

inline constexpr std::array<EditBoxPlace, 2> kEditBoxTable{{
    {kAveCountBox, 528, 80, 33, 19, kFactoryAveCountText},
    {kTrigLevelBox, 56, 80, 33, 19, kFactoryTrigLevelText},
}};
