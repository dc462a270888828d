#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/panel_element.h"

// Icon of a message box.
enum class MessageIcon { None, Warning, Error };

// What a save or open file dialog returned: the chosen path (empty on Cancel), or an error.
struct FileDialogResult {
  std::string path;
  int errorNumber = 0;  // 0 = no error
  std::string errorDescription;
};

// Local time of day.
struct TimeOfDay {
  int hour = 0;  // 0..23
  int minute = 0;
  int second = 0;
};

// The program's title, the caption of a message box that names no other.
inline constexpr std::string_view kProgramTitle = "Tavik_Counter";

// Everything the instrument's steps need from the window system. The Qt implementation lives
// in ui/; tests use a recording fake (tests/support/).
class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // Panel elements.
  virtual void setText(PanelElement element, std::string_view text) = 0;
  virtual void setVisible(PanelElement element, bool visible) = 0;
  virtual void setBackColor(PanelElement element, int32_t color) = 0;  // red + 256 g + 65536 b
  virtual std::string text(PanelElement element) = 0;                  // an edit box's text

  // Device list: entries keep their order; selecting one runs the list's selection handler.
  virtual void clearList(PanelElement list) = 0;
  virtual void addListEntry(PanelElement list, std::string_view entry) = 0;
  virtual void selectListEntry(PanelElement list, int index) = 0;

  // Handles every pending event before it returns. Returns false once the program has ended:
  // the caller then returns at once and runs no further step.
  virtual bool yield() = 0;

  // Gives the main window the input focus.
  virtual void focusMainWindow() = 0;

  // Opens the help and configuration window (the Help key), or brings it to the front.
  virtual void openHelpWindow() = 0;

  // Modal boxes and dialogs.
  virtual void messageBox(std::string_view text, MessageIcon icon,
                          std::string_view caption = kProgramTitle) = 0;
  // Returns the entered text, or the empty text on Cancel.
  virtual std::string inputBox(std::string_view prompt, std::string_view title,
                               std::string_view defaultEntry) = 0;
  // filter: a name, a vertical bar, a pattern ("Data Log Files|*.txt;").
  virtual FileDialogResult saveFileDialog(std::string_view filter) = 0;
  virtual FileDialogResult openFileDialog(std::string_view filter) = 0;

  // Opens a file in the program associated with it; failures are silent.
  virtual void openInAssociatedProgram(std::string_view path) = 0;

  virtual TimeOfDay timeOfDay() = 0;

  // Closes the main window; its closing handler runs. The program goes on while another
  // window is open.
  virtual void closeMainWindow() = 0;

  // Ends the program at once: no further handler runs. Open files must be closed by the
  // caller before (see endProgram in core/program_steps.h).
  virtual void endProgram() = 0;
  virtual bool programEnded() const = 0;
};
