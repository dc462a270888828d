#include "core/window_drag.h"

#include "core/number_rules.h"

void pressDragStrip(InstrumentState& state, double pointerX, double pointerY) {
  if (const auto x = toInt16(pointerX)) state.DragStartX = *x;
  if (const auto y = toInt16(pointerY)) state.DragStartY = *y;
}

namespace {

// One edge: edge + (pointer - start) in single precision; the old edge when it does not fit.
int draggedEdge(int edge, double pointer, int16_t start) {
  const float sum = static_cast<float>(edge) + (static_cast<float>(pointer) - start);
  return toInt32(sum).value_or(edge);
}

}  // namespace

WindowPosition dragWindow(const InstrumentState& state, WindowPosition window, double pointerX,
                          double pointerY) {
  return {draggedEdge(window.left, pointerX, state.DragStartX),
          draggedEdge(window.top, pointerY, state.DragStartY)};
}
