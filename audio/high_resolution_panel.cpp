#include "audio/high_resolution_panel.h"

// The cycle shows the unit (Label1) while composing the counter's readout, then the readout
// (Label36): the reading is taken at the first, shown at both.
void HighResolutionPanel::setText(PanelElement element, std::string_view text) {
  if (element == PanelElement::Label1) counter_.selectChannel(state_.RightChannel);
  if (!counter_.on() || (element != PanelElement::Label1 && element != PanelElement::Label36)) {
    panel_.setText(element, text);
    return;
  }
  if (element == PanelElement::Label1) {
    counter_.update(state_);
    const auto readout = counter_.readout(state_);
    panel_.setText(element, readout ? readout->unit : text);
    return;
  }
  const auto readout = counter_.readout(state_);
  ReadoutText shown{};
  shown.assign(readout ? readout->text.view() : kNoReadingText);
  state_.FreqText.assign(shown.view());
  panel_.setText(element, shown.view());
}
