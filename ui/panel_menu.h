#pragma once

#include <QMenu>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QActionGroup;
class QPoint;
class QWidget;

// The panel's context menu, the place for the instrument's functions that have no key on the
// faceplate. Each function adds its entries once, when it is set up, in the order they are to
// show; a right-click on the panel outside the edit boxes opens the menu, and opens nothing
// while it has no entry. The handlers run when the operator picks an entry; changing a check
// from the program (QAction::setChecked) does not run them, so a function that is changed
// another way (a remote command) shows its state here without being called back.
class PanelMenu {
 public:
  explicit PanelMenu(QWidget* panel);
  PanelMenu(const PanelMenu&) = delete;
  PanelMenu& operator=(const PanelMenu&) = delete;

  // An entry that does something, e.g. "Spectrum…" opening its window.
  QAction* addAction(const QString& text, std::function<void()> picked);

  // An entry with a check mark that the operator turns on and off, e.g. "High-resolution
  // frequency"; `picked` gets the new state.
  QAction* addCheckable(const QString& text, bool checked, std::function<void(bool)> picked);

  // A submenu of exclusive choices, e.g. "Gate time" with "0.1 s", "1 s", "10 s"; the choice
  // at `chosen` is checked (none when out of range), and `picked` gets the index of the one
  // the operator picks. The group's actions are in the order of `choices`.
  QActionGroup* addChoices(const QString& text, const QStringList& choices, int chosen,
                           std::function<void(int)> picked);

  // Opens the menu at a point of the screen; false, and nothing opens, when it has no entry.
  bool open(const QPoint& globalPosition);

  QMenu* menu() { return &menu_; }

 private:
  QMenu menu_;
};
