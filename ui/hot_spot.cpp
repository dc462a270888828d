#include "ui/hot_spot.h"

#include <QMouseEvent>

HotSpot::HotSpot(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
}

void HotSpot::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  event->accept();
}

void HotSpot::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  const bool inside = rect().contains(event->position().toPoint());
  const bool click = pressed_ && inside;
  pressed_ = false;
  event->accept();
  if (click) emit clicked();
}

void HotSpot::mouseDoubleClickEvent(QMouseEvent* event) {
  // The release that follows ends a double-click, which is not a click.
  pressed_ = false;
  event->accept();
}
