#include "ui/hot_spot.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kFocusMark(30, 90, 200);
const QColor kPressedShade(0, 0, 0, 70);

// A hot spot as a screen reader sees it: a button with the key's name and what it does, whose
// press action presses the key.
class HotSpotAccessible : public QAccessibleWidget {
 public:
  explicit HotSpotAccessible(HotSpot* spot) : QAccessibleWidget(spot, QAccessible::Button) {}

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) static_cast<HotSpot*>(widget())->press();
  }
};

QAccessibleInterface* hotSpotAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("HotSpot") && object != nullptr && object->isWidgetType()) {
    return new HotSpotAccessible(static_cast<HotSpot*>(object));
  }
  return nullptr;
}

}  // namespace

HotSpot::HotSpot(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::TabFocus);
  pressedLook_.setSingleShot(true);
  pressedLook_.setInterval(kPressedLookMilliseconds);
  connect(&pressedLook_, &QTimer::timeout, this, [this] { setLooksPressed(false); });
}

void HotSpot::installAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(hotSpotAccessible);
    return true;
  }();
  (void)installed;
}

void HotSpot::press() {
  setLooksPressed(true);
  pressedLook_.start();
  emit clicked();
}

void HotSpot::setLooksPressed(bool pressed) {
  if (looksPressed_ == pressed) return;
  looksPressed_ = pressed;
  update();
}

void HotSpot::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    setLooksPressed(true);
  }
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
  setLooksPressed(false);
  event->accept();
  if (click) emit clicked();
}

void HotSpot::mouseDoubleClickEvent(QMouseEvent* event) {
  // The release that follows ends a double-click, which is not a click.
  pressed_ = false;
  event->accept();
}

void HotSpot::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (!event->isAutoRepeat()) press();
    event->accept();
    return;
  }
  QLabel::keyPressEvent(event);
}

void HotSpot::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!looksPressed_ && !hasFocus()) return;
  QPainter painter(this);
  if (looksPressed_) painter.fillRect(rect(), kPressedShade);
  if (hasFocus()) {
    painter.setPen(QPen(kFocusMark, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}
