#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/instrument_state.h"
#include "tests/support/recording_capture.h"
#include "ui/front_panel.h"
#include "ui/qt_window_services.h"

// The real panel over a fresh record, with its settings file in a temporary folder.
class PanelTest : public ::testing::Test {
 protected:
  PanelTest()
      : state(std::make_unique<InstrumentState>()),
        settingsPath(folder.filePath(QStringLiteral("qx7150settings.ini")).toStdString()),
        capture(*state),
        panel(std::make_unique<TavikCounter>(*state, services, &capture, settingsPath)) {}

  template <typename T = QWidget>
  T* child(const char* controlName) const {
    T* found = panel->findChild<T*>(QString::fromLatin1(controlName));
    EXPECT_NE(found, nullptr) << controlName;
    return found;
  }

  void showPanel() {
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
  }

  // A click as the window system delivers it, at the centre of a key.
  void click(const char* controlName) {
    QWidget* key = child(controlName);
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {},
                      key->mapTo(panel.get(), key->rect().center()));
  }

  bool settingsWritten() const { return QFileInfo::exists(QString::fromStdString(settingsPath)); }

  QTemporaryDir folder;
  std::unique_ptr<InstrumentState> state;
  QtWindowServices services;
  std::string settingsPath;
  RecordingCapture capture;
  std::unique_ptr<TavikCounter> panel;
};
