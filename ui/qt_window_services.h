#pragma once

#include <QPointer>
#include <functional>
#include <map>

#include "core/window_services.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

// WindowServices over Qt Widgets. The windows register their elements as they build them: the
// panel its labels, edit boxes and itself as the main window, the help window its device list
// with the list's selection handler. An element that is not (or no longer) there is skipped.
class QtWindowServices : public WindowServices {
 public:
  // Wiring.
  void setMainWindow(QWidget* window);
  void addLabel(PanelElement element, QLabel* label);
  void addEditBox(PanelElement element, QLineEdit* box);
  // The device list List1 and its selection handler; selectListEntry runs the handler.
  void setDeviceList(QListWidget* list, std::function<void(int)> onSelect);
  // What opens the help window; openHelpWindow does nothing until it is given.
  void setHelpWindowOpener(std::function<void()> open);
  // Told the element after each setText of a label (the panel keeps its readouts' accessible
  // names up to date through it).
  void setTextListener(std::function<void(PanelElement)> changed);

  void setText(PanelElement element, std::string_view text) override;
  void setVisible(PanelElement element, bool visible) override;
  void setBackColor(PanelElement element, int32_t color) override;
  std::string text(PanelElement element) override;

  void clearList(PanelElement list) override;
  void addListEntry(PanelElement list, std::string_view entry) override;
  void selectListEntry(PanelElement list, int index) override;

  bool yield() override;
  void focusMainWindow() override;
  void openHelpWindow() override;

  void messageBox(std::string_view text, MessageIcon icon, std::string_view caption) override;
  std::string inputBox(std::string_view prompt, std::string_view title,
                       std::string_view defaultEntry) override;
  FileDialogResult saveFileDialog(std::string_view filter) override;
  FileDialogResult openFileDialog(std::string_view filter) override;
  void openInAssociatedProgram(std::string_view path) override;
  TimeOfDay timeOfDay() override;

  void closeMainWindow() override;
  // Closes every window (the panel's closing handler sees that the program has ended and does
  // nothing) and leaves the event loop. From here on yield() returns false.
  void endProgram() override;
  bool programEnded() const override { return ended_; }

 private:
  QWidget* element(PanelElement element) const;

  QPointer<QWidget> mainWindow_;
  std::map<PanelElement, QPointer<QLabel>> labels_;
  std::map<PanelElement, QPointer<QLineEdit>> editBoxes_;
  QPointer<QListWidget> deviceList_;
  std::function<void(int)> onDeviceSelect_;
  std::function<void()> openHelpWindow_;
  std::function<void(PanelElement)> textChanged_;
  bool ended_ = false;
};
