#include "ui/drag_strip.h"

#include <QMouseEvent>

#include "core/window_drag.h"

DragStrip::DragStrip(InstrumentState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

void DragStrip::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  pressDragStrip(state_, at.x(), at.y());
  event->accept();
}

void DragStrip::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (event->buttons() != Qt::LeftButton) return;
  QWidget* frame = window();
  const QPointF at = event->position();
  const WindowPosition moved = dragWindow(state_, {frame->x(), frame->y()}, at.x(), at.y());
  frame->move(moved.left, moved.top);
}
