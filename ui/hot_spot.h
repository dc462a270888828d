#pragma once

#include <QLabel>

// A key of the front panel: a rectangle laid over a key drawn on the faceplate. It answers
// clicks only: a left press and a release inside it. The second press of a double-click
// counts as a double-click, not as a second click, so a quick double-click is one click.
// With no text it is invisible; the "X" key shows its own text.
class HotSpot : public QLabel {
  Q_OBJECT

 public:
  explicit HotSpot(QWidget* parent);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};
