// The window drag by the title strip Label35: the real strip fed with mouse events (the rule
// itself is tested in tests/core/window_drag_test.cpp).

#include <QMouseEvent>

#include "tests/ui/panel_fixture.h"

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
