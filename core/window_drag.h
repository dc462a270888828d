#pragma once

#include "core/instrument_state.h"

// The window drag by the title strip Label35: a press anywhere on the strip remembers where it
// was taken; while the left button alone is held, the window follows the pointer by exactly
// its movement. Positions are those of the window system, in the same unit on both sides.

struct WindowPosition {
  int left = 0;
  int top = 0;
};

// Mouse down on the strip, with any button: DragStartX/Y = the press position inside the
// strip, each rounded half to even. A position that does not fit keeps the old value.
void pressDragStrip(InstrumentState& state, double pointerX, double pointerY);

// Mouse move with the left button alone: the window's new position, the old one plus the
// pointer's distance from the press position, summed in single precision. An edge whose sum
// does not fit stays where it was.
WindowPosition dragWindow(const InstrumentState& state, WindowPosition window, double pointerX,
                          double pointerY);
