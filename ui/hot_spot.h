#pragma once

#include <QLabel>
#include <QTimer>

// A key of the front panel: a rectangle laid over a key drawn on the faceplate. It answers
// clicks: a left press and a release inside it. The second press of a double-click counts as
// a double-click, not as a second click, so a quick double-click is one click. Tab reaches it
// (a click does not take the focus from an edit box): a frame shows the focus, and Space,
// Enter or Return press it. While the mouse holds it, and for a moment after a press from the
// keyboard, it looks pressed. With no text it is invisible but for those marks; the "X" key
// shows its own text. Assistive technology sees it as a button with its accessible name.
class HotSpot : public QLabel {
  Q_OBJECT

 public:
  // How long a press from the keyboard or a shortcut looks pressed.
  static constexpr int kPressedLookMilliseconds = 150;

  explicit HotSpot(QWidget* parent);

  // Presses the key as a click does, showing the pressed look for a moment: what Space, Enter,
  // a shortcut and assistive technology do.
  void press();
  bool looksPressed() const { return looksPressed_; }

  // Lets assistive technology see every hot spot as a button (once per program).
  static void installAccessibility();

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setLooksPressed(bool pressed);

  bool pressed_ = false;
  bool looksPressed_ = false;
  QTimer pressedLook_;
};
