#pragma once

#include <QRect>
#include <optional>
#include <string>

class AddedSettings;
class QWidget;

// Where the instrument's windows open: wholly on the panel's screen, beside the panel where
// there is room, at a size that fits the screen's free area. Coordinates are Qt's logical
// pixels, so the same rule holds at any device pixel ratio.

// The rectangle a window of `size` opens in. `available` is the free area of the screen, less
// room for the window's frame; `panel` the front panel's rectangle. The size is cut to the free
// area. A remembered rectangle that still lies on the screen is kept (moved wholly onto it);
// otherwise the window goes right of the panel, else left of it, below it, above it, and when
// there is no room beside the panel, into the free area's centre.
QRect placedWindowRect(const QRect& available, const QRect& panel, QSize size,
                       const std::optional<QRect>& remembered);

// A remembered rectangle as tavik-counter.conf keeps it, "x,y,width,height", and back; none for
// a text that is not four whole numbers with a positive size.
std::string windowRectText(const QRect& rect);
std::optional<QRect> windowRectFromText(const std::string& text);

// The front panel's window, when it is open (its object name is "TavikCounter").
QWidget* openPanelWindow();

// Places `window` (not yet shown) by placedWindowRect on the panel's screen at its present
// size. With `settings`, the window opens where it was last closed and remembers its place and
// size under `name` (e.g. "window.spectrum") each time it is hidden.
void placeWindow(QWidget& window, AddedSettings* settings = nullptr, const std::string& name = {});
