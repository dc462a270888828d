#pragma once

#include <string_view>

// The elements of the front panel and the help window that the instrument's steps write or
// read, by their control names.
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

// The control name of an element, as the panel and the tests call it.
constexpr std::string_view panelElementName(PanelElement e) {
  switch (e) {
    case PanelElement::Label1:
      return "Label1";
    case PanelElement::Label2:
      return "Label2";
    case PanelElement::Label3:
      return "Label3";
    case PanelElement::Label4:
      return "Label4";
    case PanelElement::Label5:
      return "Label5";
    case PanelElement::Label6:
      return "Label6";
    case PanelElement::Label7:
      return "Label7";
    case PanelElement::Label8:
      return "Label8";
    case PanelElement::Label9:
      return "Label9";
    case PanelElement::Label23:
      return "Label23";
    case PanelElement::Label34:
      return "Label34";
    case PanelElement::Label36:
      return "Label36";
    case PanelElement::Label37:
      return "Label37";
    case PanelElement::Text2:
      return "Text2";
    case PanelElement::Text3:
      return "Text3";
    case PanelElement::List1:
      return "List1";
  }
  return "";
}
