#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The elements of the front panel and the help window that the instrument's steps write or
// read, by their control names. The steps call them by their meaning, below.
enum class PanelElement {
  Label1,   // frequency unit caption: "Hz", "ms", "us"
  Label2,   // run lamp (background colour only)
  Label3,   // "LOG" indicator
  Label4,   // channel caption: "Left", "Right"
  Label5,   // counting-mode caption
  Label6,   // "Lock" indicator
  Label7,   // level-type caption
  Label8,   // "Smooth" indicator
  Label9,   // "Set" (calibration) indicator
  Label23,  // level unit caption: "V", "mV", "dBV"
  Label34,  // "Ave Fr" indicator
  Label36,  // frequency display
  Label37,  // level display
  Text2,    // AVE COUNT edit box
  Text3,    // trig level edit box
  List1,    // device list of the help window
};

// The elements by their meaning.
inline constexpr PanelElement kFrequencyUnit = PanelElement::Label1;
inline constexpr PanelElement kRunLamp = PanelElement::Label2;
inline constexpr PanelElement kLogIndicator = PanelElement::Label3;
inline constexpr PanelElement kChannelCaption = PanelElement::Label4;
inline constexpr PanelElement kCountingModeCaption = PanelElement::Label5;
inline constexpr PanelElement kLockIndicator = PanelElement::Label6;
inline constexpr PanelElement kLevelTypeCaption = PanelElement::Label7;
inline constexpr PanelElement kSmoothIndicator = PanelElement::Label8;
inline constexpr PanelElement kCalIndicator = PanelElement::Label9;
inline constexpr PanelElement kLevelUnit = PanelElement::Label23;
inline constexpr PanelElement kAveFrIndicator = PanelElement::Label34;
inline constexpr PanelElement kFrequencyDisplay = PanelElement::Label36;
inline constexpr PanelElement kLevelDisplay = PanelElement::Label37;
inline constexpr PanelElement kAveCountBox = PanelElement::Text2;
inline constexpr PanelElement kTrigLevelBox = PanelElement::Text3;
inline constexpr PanelElement kDeviceList = PanelElement::List1;

// What the AVE COUNT and trig level boxes hold when the panel opens.
inline constexpr std::string_view kFactoryAveCountText = "30";
inline constexpr std::string_view kFactoryTrigLevelText = "2";

// Every element with its control name, in the order of PanelElement.
struct PanelElementRow {
  PanelElement element;
  std::string_view controlName;
};

inline constexpr std::array<PanelElementRow, 16> kPanelElements{{
    {PanelElement::Label1, "Label1"},
    {PanelElement::Label2, "Label2"},
    {PanelElement::Label3, "Label3"},
    {PanelElement::Label4, "Label4"},
    {PanelElement::Label5, "Label5"},
    {PanelElement::Label6, "Label6"},
    {PanelElement::Label7, "Label7"},
    {PanelElement::Label8, "Label8"},
    {PanelElement::Label9, "Label9"},
    {PanelElement::Label23, "Label23"},
    {PanelElement::Label34, "Label34"},
    {PanelElement::Label36, "Label36"},
    {PanelElement::Label37, "Label37"},
    {PanelElement::Text2, "Text2"},
    {PanelElement::Text3, "Text3"},
    {PanelElement::List1, "List1"},
}};

constexpr bool panelElementsInOrder() {
  for (std::size_t i = 0; i < kPanelElements.size(); ++i) {
    if (static_cast<std::size_t>(kPanelElements[i].element) != i) return false;
  }
  return true;
}
static_assert(panelElementsInOrder());

// The control name of an element, as the panel and the tests call it.
constexpr std::string_view panelElementName(PanelElement e) {
  return kPanelElements[static_cast<std::size_t>(e)].controlName;
}

// The element with this control name, if the steps know one.
constexpr std::optional<PanelElement> panelElementNamed(std::string_view controlName) {
  for (const PanelElementRow& row : kPanelElements) {
    if (row.controlName == controlName) return row.element;
  }
  return std::nullopt;
}
