#include "ui/qt_window_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTime>
#include <QUrl>
#include <utility>
#include <vector>

#include "core/file_filter.h"

namespace {

QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon toQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None:
      return QMessageBox::NoIcon;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

// A colour as the instrument stores it: red + 256 green + 65536 blue.
QColor toQColor(int32_t color) {
  const auto bits = static_cast<uint32_t>(color);
  return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                static_cast<int>((bits >> 16) & 0xFFu));
}

}  // namespace

void QtWindowServices::setMainWindow(QWidget* window) {
  mainWindow_ = window;
}

void QtWindowServices::addLabel(PanelElement element, QLabel* label) {
  labels_[element] = label;
}

void QtWindowServices::addEditBox(PanelElement element, QLineEdit* box) {
  editBoxes_[element] = box;
}

void QtWindowServices::setDeviceList(QListWidget* list, std::function<void(int)> onSelect) {
  deviceList_ = list;
  onDeviceSelect_ = std::move(onSelect);
}

void QtWindowServices::setHelpWindowOpener(std::function<void()> open) {
  openHelpWindow_ = std::move(open);
}

void QtWindowServices::setTextListener(std::function<void(PanelElement)> changed) {
  textChanged_ = std::move(changed);
}

QWidget* QtWindowServices::element(PanelElement e) const {
  if (const auto it = labels_.find(e); it != labels_.end()) return it->second.data();
  if (const auto it = editBoxes_.find(e); it != editBoxes_.end()) return it->second.data();
  return nullptr;
}

void QtWindowServices::setText(PanelElement e, std::string_view text) {
  if (const auto it = labels_.find(e); it != labels_.end() && it->second) {
    it->second->setText(toQString(text));
    if (textChanged_) textChanged_(e);
  } else if (const auto box = editBoxes_.find(e); box != editBoxes_.end() && box->second) {
    box->second->setText(toQString(text));
  }
}

void QtWindowServices::setVisible(PanelElement e, bool visible) {
  if (QWidget* widget = element(e)) widget->setVisible(visible);
}

void QtWindowServices::setBackColor(PanelElement e, int32_t color) {
  QWidget* widget = element(e);
  if (widget == nullptr) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, toQColor(color));
  palette.setColor(QPalette::Base, toQColor(color));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

std::string QtWindowServices::text(PanelElement e) {
  if (const auto it = editBoxes_.find(e); it != editBoxes_.end() && it->second) {
    return it->second->text().toStdString();
  }
  if (const auto it = labels_.find(e); it != labels_.end() && it->second) {
    return it->second->text().toStdString();
  }
  return {};
}

void QtWindowServices::clearList(PanelElement list) {
  if (list != kDeviceList || !deviceList_) return;
  const QSignalBlocker quiet(deviceList_.data());
  deviceList_->clear();
}

void QtWindowServices::addListEntry(PanelElement list, std::string_view entry) {
  if (list != kDeviceList || !deviceList_) return;
  deviceList_->addItem(toQString(entry));
}

void QtWindowServices::selectListEntry(PanelElement list, int index) {
  if (list != kDeviceList || !deviceList_) return;
  {
    // The handler runs once, here, not a second time from the list's own signal.
    const QSignalBlocker quiet(deviceList_.data());
    deviceList_->setCurrentRow(index);
  }
  if (onDeviceSelect_) onDeviceSelect_(index);
}

bool QtWindowServices::yield() {
  if (ended_) return false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !ended_;
}

void QtWindowServices::focusMainWindow() {
  if (!mainWindow_) return;
  mainWindow_->raise();
  mainWindow_->activateWindow();
}

void QtWindowServices::openHelpWindow() {
  if (openHelpWindow_) openHelpWindow_();
}

void QtWindowServices::messageBox(std::string_view text, MessageIcon icon,
                                  std::string_view caption) {
  QMessageBox box(toQtIcon(icon), toQString(caption), toQString(text), QMessageBox::Ok,
                  mainWindow_.data());
  box.exec();
}

std::string QtWindowServices::inputBox(std::string_view prompt, std::string_view title,
                                       std::string_view defaultEntry) {
  bool ok = false;
  const QString entry =
      QInputDialog::getText(mainWindow_.data(), toQString(title), toQString(prompt),
                            QLineEdit::Normal, toQString(defaultEntry), &ok);
  return ok ? entry.toStdString() : std::string();
}

FileDialogResult QtWindowServices::saveFileDialog(std::string_view filter) {
  const QString path = QFileDialog::getSaveFileName(mainWindow_.data(), QString(), QString(),
                                                    QString::fromStdString(toQtFileFilter(filter)));
  return {path.toStdString(), 0, {}};
}

FileDialogResult QtWindowServices::openFileDialog(std::string_view filter) {
  const QString path = QFileDialog::getOpenFileName(mainWindow_.data(), QString(), QString(),
                                                    QString::fromStdString(toQtFileFilter(filter)));
  return {path.toStdString(), 0, {}};
}

void QtWindowServices::openInAssociatedProgram(std::string_view path) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(toQString(path)))) return;
  // No program opens it (none is set for text files): the operator is told rather than left
  // waiting.
  messageBox(
      "No program could be found to open " + std::string(path) + ". Open it with a text editor.",
      MessageIcon::Warning, "Recall");
}

TimeOfDay QtWindowServices::timeOfDay() {
  const QTime now = QTime::currentTime();
  return {now.hour(), now.minute(), now.second()};
}

void QtWindowServices::closeMainWindow() {
  if (mainWindow_) mainWindow_->close();
}

void QtWindowServices::endProgram() {
  if (ended_) return;
  ended_ = true;
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() || window == mainWindow_) windows.emplace_back(window);
  }
  for (const QPointer<QWidget>& window : windows) {
    if (window) window->close();
    if (window) window->hide();
  }
  QCoreApplication::exit(0);
}
