#pragma once

#include "audio/high_resolution_counter.h"
#include "core/window_services.h"

// The window services the measurement cycle runs with: those of the panel, except that while
// high resolution is on the frequency display and its unit show the high-resolution reading,
// and FreqText (which the data log writes) holds it. The cycle itself is the same either way.
class HighResolutionPanel : public WindowServices {
 public:
  HighResolutionPanel(WindowServices& panel, HighResolutionCounter& counter, InstrumentState& state)
      : panel_(panel), counter_(counter), state_(state) {}

  void setText(PanelElement element, std::string_view text) override;
  void setVisible(PanelElement element, bool visible) override {
    panel_.setVisible(element, visible);
  }
  void setBackColor(PanelElement element, int32_t color) override {
    panel_.setBackColor(element, color);
  }
  std::string text(PanelElement element) override { return panel_.text(element); }
  void clearList(PanelElement list) override { panel_.clearList(list); }
  void addListEntry(PanelElement list, std::string_view entry) override {
    panel_.addListEntry(list, entry);
  }
  void selectListEntry(PanelElement list, int index) override {
    panel_.selectListEntry(list, index);
  }
  bool yield() override { return panel_.yield(); }
  void focusMainWindow() override { panel_.focusMainWindow(); }
  void openHelpWindow() override { panel_.openHelpWindow(); }
  void messageBox(std::string_view text, MessageIcon icon, std::string_view caption) override {
    panel_.messageBox(text, icon, caption);
  }
  std::string inputBox(std::string_view prompt, std::string_view title,
                       std::string_view defaultEntry) override {
    return panel_.inputBox(prompt, title, defaultEntry);
  }
  FileDialogResult saveFileDialog(std::string_view filter) override {
    return panel_.saveFileDialog(filter);
  }
  FileDialogResult openFileDialog(std::string_view filter) override {
    return panel_.openFileDialog(filter);
  }
  void openInAssociatedProgram(std::string_view path) override {
    panel_.openInAssociatedProgram(path);
  }
  TimeOfDay timeOfDay() override { return panel_.timeOfDay(); }
  void closeMainWindow() override { panel_.closeMainWindow(); }
  void endProgram() override { panel_.endProgram(); }
  bool programEnded() const override { return panel_.programEnded(); }

 private:
  WindowServices& panel_;
  HighResolutionCounter& counter_;
  InstrumentState& state_;
};
