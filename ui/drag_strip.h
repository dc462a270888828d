#pragma once

#include <QWidget>

#include "core/instrument_state.h"

// Label35, the invisible strip over the faceplate's title line that drags the frameless
// window (core/window_drag.h holds the rule).
class DragStrip : public QWidget {
  Q_OBJECT

 public:
  DragStrip(InstrumentState& state, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  InstrumentState& state_;
};
