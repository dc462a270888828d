#pragma once

#include <array>
#include <string>

#include "core/window_services.h"

// The window services of the headless instrument: nothing is shown and nobody answers, but
// every element keeps the text last given to it, so that the cycle reads the AVE COUNT and
// trig level boxes as set up and the readouts can be read back. Prompts and dialogs are
// cancelled, no help window opens, the shell opens nothing, the clock stands at midnight.
class SilentWindowServices : public WindowServices {
 public:
  void setText(PanelElement element, std::string_view text) override;
  void setVisible(PanelElement, bool) override {}
  void setBackColor(PanelElement, int32_t) override {}
  std::string text(PanelElement element) override;

  void clearList(PanelElement) override {}
  void addListEntry(PanelElement, std::string_view) override {}
  void selectListEntry(PanelElement, int) override {}

  bool yield() override { return !ended_; }
  void focusMainWindow() override {}
  void openHelpWindow() override {}

  void messageBox(std::string_view, MessageIcon, std::string_view) override {}
  std::string inputBox(std::string_view, std::string_view, std::string_view) override { return {}; }
  FileDialogResult saveFileDialog(std::string_view) override { return {}; }
  FileDialogResult openFileDialog(std::string_view) override { return {}; }
  void openInAssociatedProgram(std::string_view) override {}
  TimeOfDay timeOfDay() override { return {}; }

  void closeMainWindow() override {}
  void endProgram() override { ended_ = true; }
  bool programEnded() const override { return ended_; }

 private:
  static constexpr std::size_t kElements = kPanelElements.size();
  std::array<std::string, kElements> texts_;
  bool ended_ = false;
};
