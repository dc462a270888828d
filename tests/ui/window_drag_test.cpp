// The window drag by the title strip Label35: the rule itself, then the real strip fed with
// mouse events.

#include "ui/window_drag.h"

#include <QMouseEvent>
#include <climits>

#include "tests/ui/panel_fixture.h"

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

namespace {

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

TEST_F(PanelTest, LeftButtonDragFollowsThePointerExactly) {
  QWidget* strip = child("Label35");
  ASSERT_NE(strip, nullptr);
  panel->move(200, 150);
  sendMouse(strip, QEvent::MouseButtonPress, {30, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(state->DragStartX, 30);
  EXPECT_EQ(state->DragStartY, 10);

  // The pointer moves 25 right and 7 up; the strip moved with the window, so the next event
  // finds the pointer 4 further right and 6 further down from the press point.
  sendMouse(strip, QEvent::MouseMove, {55, 3}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(panel->pos(), QPoint(225, 143));
  sendMouse(strip, QEvent::MouseMove, {34, 16}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(panel->pos(), QPoint(229, 149));
  sendMouse(strip, QEvent::MouseMove, {-10, 0}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(panel->pos(), QPoint(189, 139));

  // Released: moving no longer drags.
  sendMouse(strip, QEvent::MouseButtonRelease, {30, 10}, Qt::LeftButton, Qt::NoButton);
  sendMouse(strip, QEvent::MouseMove, {80, 20}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(panel->pos(), QPoint(189, 139));
}

TEST_F(PanelTest, OnlyTheLeftButtonAloneDrags) {
  QWidget* strip = child("Label35");
  ASSERT_NE(strip, nullptr);
  const struct {
    Qt::MouseButton pressed;
    Qt::MouseButtons held;
  } cases[] = {
      {Qt::RightButton, Qt::RightButton},
      {Qt::RightButton, Qt::LeftButton | Qt::RightButton},
      {Qt::MiddleButton, Qt::MiddleButton},
      {Qt::LeftButton, Qt::NoButton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.held));
    panel->move(200, 150);
    sendMouse(strip, QEvent::MouseButtonPress, {12, 5}, c.pressed, c.held);
    // Every button records where the strip was taken.
    EXPECT_EQ(state->DragStartX, 12);
    EXPECT_EQ(state->DragStartY, 5);
    sendMouse(strip, QEvent::MouseMove, {90, 20}, Qt::NoButton, c.held);
    EXPECT_EQ(panel->pos(), QPoint(200, 150));
  }
}

TEST_F(PanelTest, DragWorksOnTheShownWindow) {
  showPanel();
  panel->move(100, 100);
  QWidget* strip = child("Label35");
  sendMouse(strip, QEvent::MouseButtonPress, {100, 12}, Qt::LeftButton, Qt::LeftButton);
  sendMouse(strip, QEvent::MouseMove, {140, 32}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(panel->pos(), QPoint(140, 120));
}
