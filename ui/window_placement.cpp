#include "ui/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>

#include "core/added_settings.h"

namespace {

// Room left between the panel and a window beside it, and around a framed window for the
// window manager's frame (its title bar above).
constexpr int kGap = 8;
constexpr int kFrameSide = 8;
constexpr int kFrameTop = 32;

// `rect` moved (not resized) as little as needed to lie inside `area`.
QRect movedInside(QRect rect, const QRect& area) {
  rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
  rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
  return rect;
}

// Saves the window's rectangle in the settings each time the window is hidden (closed or
// minimised), so that it opens there next time.
class PlaceKeeper : public QObject {
 public:
  PlaceKeeper(QWidget& window, AddedSettings& settings, std::string name)
      : QObject(&window), settings_(settings), name_(std::move(name)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
      const QRect rect = static_cast<QWidget*>(watched)->geometry();
      settings_.set(AddedText{name_, ""}, windowRectText(rect));
    }
    return false;
  }

 private:
  AddedSettings& settings_;
  std::string name_;
};

}  // namespace

QRect placedWindowRect(const QRect& available, const QRect& panel, QSize size,
                       const std::optional<QRect>& remembered) {
  size = size.boundedTo(available.size()).expandedTo(QSize(1, 1));
  if (remembered && remembered->intersects(available)) {
    return movedInside(QRect(remembered->topLeft(), remembered->size().boundedTo(available.size())),
                       available);
  }
  QRect centred(QPoint(), size);
  centred.moveCenter(available.center());
  if (!panel.isValid()) return movedInside(centred, available);
  const QRect candidates[] = {
      QRect(QPoint(panel.right() + 1 + kGap, panel.top()), size),
      QRect(QPoint(panel.left() - kGap - size.width(), panel.top()), size),
      QRect(QPoint(panel.left(), panel.bottom() + 1 + kGap), size),
      QRect(QPoint(panel.left(), panel.top() - kGap - size.height()), size),
  };
  for (const QRect& beside : candidates) {
    // Beside the panel: it may slide along the panel's side to stay on the screen, never over
    // the panel.
    const QRect inside = movedInside(beside, available);
    if (!inside.intersects(panel)) return inside;
  }
  return movedInside(centred, available);
}

std::string windowRectText(const QRect& rect) {
  return QStringLiteral("%1,%2,%3,%4")
      .arg(rect.x())
      .arg(rect.y())
      .arg(rect.width())
      .arg(rect.height())
      .toStdString();
}

std::optional<QRect> windowRectFromText(const std::string& text) {
  const QStringList parts = QString::fromStdString(text).split(QLatin1Char(','));
  if (parts.size() != 4) return std::nullopt;
  int numbers[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    numbers[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
  return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QWidget* openPanelWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QLatin1String("TavikCounter") && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

void placeWindow(QWidget& window, AddedSettings* settings, const std::string& name) {
  const QWidget* panel = openPanelWindow();
  QScreen* screen = panel != nullptr ? panel->screen() : window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect available = screen->availableGeometry();
  if (!window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
    available.adjust(kFrameSide, kFrameTop, -kFrameSide, -kFrameSide);
  }
  std::optional<QRect> remembered;
  if (settings != nullptr) {
    remembered = windowRectFromText(settings->get(AddedText{name, ""}));
    window.installEventFilter(new PlaceKeeper(window, *settings, name));
  }
  const QRect panelRect = panel != nullptr ? panel->frameGeometry() : QRect();
  window.setGeometry(placedWindowRect(available, panelRect, window.size(), remembered));
}
