// The window drag by the title strip Label35: where the press was taken, and where the window
// goes as the pointer moves.

#include "core/window_drag.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

TEST(WindowDrag, PressPositionIsRoundedHalfToEvenAndKeptWhenItDoesNotFit) {
  auto state = std::make_unique<InstrumentState>();
  const struct {
    double x, y;
    int16_t expectX, expectY;
  } cases[] = {
      {10.0, 3.0, 10, 3}, {10.5, 3.5, 10, 4},   {11.5, -2.5, 12, -2},
      {0.49, 0.51, 0, 1}, {40000.0, 7.0, 0, 7},  // x does not fit: the old 0 stays
  };
  for (const auto& c : cases) {
    state->DragStartX = 0;
    state->DragStartY = 0;
    pressDragStrip(*state, c.x, c.y);
    EXPECT_EQ(state->DragStartX, c.expectX) << c.x;
    EXPECT_EQ(state->DragStartY, c.expectY) << c.y;
  }
}

TEST(WindowDrag, WindowMovesByThePointersDistanceFromThePress) {
  auto state = std::make_unique<InstrumentState>();
  state->DragStartX = 30;
  state->DragStartY = 10;
  const struct {
    WindowPosition window;
    double x, y;
    int left, top;
  } cases[] = {
      {{100, 100}, 30, 10, 100, 100},                    // no movement
      {{100, 100}, 55, 3, 125, 93},                      // right and up
      {{100, 100}, -20, 40, 50, 130},                    // left of the strip, below it
      {{-300, 5}, 0, 0, -330, -5},                       // off the screen's edge is allowed
      {{INT_MAX - 100, 7}, 1000, 11, INT_MAX - 100, 8},  // left does not fit: it stays
  };
  for (const auto& c : cases) {
    const WindowPosition moved = dragWindow(*state, c.window, c.x, c.y);
    EXPECT_EQ(moved.left, c.left) << c.x;
    EXPECT_EQ(moved.top, c.top) << c.y;
  }
}
