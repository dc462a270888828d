// The panel's keys as the operator uses them: clicks through the window system, a double-click,
// the capture keys, EXIT and the other ways the window closes.

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include "tests/ui/panel_fixture.h"
#include "ui/hot_spot.h"

namespace {

// What the display window shows: every label's text and visibility, both boxes' texts.
QStringList displayContent(const QWidget* panel) {
  QStringList content;
  for (const QLabel* label : panel->findChildren<QLabel*>()) {
    content << label->objectName() + "=" + label->text() + (label->isHidden() ? " hidden" : "");
  }
  for (const QLineEdit* box : panel->findChildren<QLineEdit*>()) {
    content << box->objectName() + "=" + box->text();
  }
  return content;
}

}  // namespace

TEST_F(PanelTest, ClickOnAKeyRunsItsOperation) {
  showPanel();
  click("Label17");  // L / R
  EXPECT_EQ(child<QLabel>("Label4")->text(), "Right");
  EXPECT_EQ(state->RightChannel, 1);
  click("Label17");
  EXPECT_EQ(child<QLabel>("Label4")->text(), "Left");
  EXPECT_EQ(state->RightChannel, 0);
}

TEST_F(PanelTest, QuickDoubleClickOnAToggleRunsItOnce) {
  showPanel();
  QWidget* key = child("Label17");
  QTest::mouseDClick(panel->windowHandle(), Qt::LeftButton, {},
                     key->mapTo(panel.get(), key->rect().center()));
  EXPECT_EQ(child<QLabel>("Label4")->text(), "Right");
  EXPECT_EQ(state->RightChannel, 1);
}

TEST_F(PanelTest, PressReleasedOutsideTheKeyIsNoClick) {
  showPanel();
  QWidget* key = child("Label17");
  const QPoint inside = key->mapTo(panel.get(), key->rect().center());
  QTest::mousePress(panel->windowHandle(), Qt::LeftButton, {}, inside);
  QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, {}, inside + QPoint(0, 40));
  EXPECT_EQ(child<QLabel>("Label4")->text(), "Left");
}

TEST_F(PanelTest, ClicksBetweenKeysDoNothing) {
  showPanel();
  const QStringList before = displayContent(panel.get());
  // Bare metal between LF and Set, between STOP and L / R, inside the display window away from
  // the boxes, and beside the X.
  for (const QPoint at : {QPoint(105, 200), QPoint(424, 170), QPoint(300, 90), QPoint(592, 45)}) {
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, at);
  }
  EXPECT_EQ(displayContent(panel.get()), before);
  EXPECT_TRUE(capture.calls.empty());
  EXPECT_TRUE(panel->isVisible());
}

TEST_F(PanelTest, StartAndStopKeysStartAndStopCapture) {
  showPanel();
  click("Label15");
  click("Label16");
  EXPECT_EQ(capture.calls, (std::vector<std::string>{"start", "stop"}));
}

TEST_F(PanelTest, CountingModeKeySetsTheModeAndRestartsCapture) {
  showPanel();
  click("Label11");  // Trad.
  EXPECT_EQ(child<QLabel>("Label5")->text(), "Traditional");
  EXPECT_EQ(state->TraditionalMode, 1);
  EXPECT_EQ(capture.calls, (std::vector<std::string>{"stop", "start"}));
  EXPECT_NE(state->WaveInHandle, 0);
  click("Label13");  // FFT, while capturing
  EXPECT_EQ(child<QLabel>("Label5")->text(), "FFT");
  EXPECT_EQ(capture.calls, (std::vector<std::string>{"stop", "start", "stop", "start"}));
}

TEST(PanelWithoutCapture, ModeKeySetsItsModeAndStartsNothing) {
  auto state = std::make_unique<InstrumentState>();
  QtWindowServices services;
  QTemporaryDir folder;
  TavikCounter panel(*state, services, nullptr, folder.filePath("s.ini").toStdString());
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  QWidget* key = panel.findChild<QWidget*>(QStringLiteral("Label13"));
  QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, key->geometry().center());
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("Label5"))->text(), "FFT");
  EXPECT_EQ(state->WaveInHandle, 0);
}

TEST_F(PanelTest, HelpKeyAsksForTheHelpWindow) {
  showPanel();
  QSignalSpy helpRequests(panel.get(), &TavikCounter::helpRequested);
  click("Label30");
  EXPECT_EQ(helpRequests.count(), 1);
}

TEST_F(PanelTest, ExitWithCaptureStoppedSavesTheSettingsAndClosesTheWindow) {
  showPanel();
  click("Label10");
  EXPECT_TRUE(settingsWritten());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(capture.calls.empty());
  EXPECT_FALSE(services.programEnded());  // the program ends when its last window has closed
}

TEST_F(PanelTest, ExitWhileCapturingSavesStopsAndEndsTheProgram) {
  showPanel();
  click("Label15");
  click("Label10");
  EXPECT_TRUE(settingsWritten());
  EXPECT_EQ(capture.calls, (std::vector<std::string>{"start", "stop"}));
  EXPECT_TRUE(services.programEnded());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(services.yield());
}

TEST_F(PanelTest, ClosingTheWindowOtherwiseSavesNothing) {
  showPanel();
  panel->close();
  EXPECT_FALSE(settingsWritten());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(capture.calls.empty());
}

TEST_F(PanelTest, ClosingTheWindowWhileCapturingStopsAndEndsWithoutSaving) {
  showPanel();
  click("Label15");
  panel->close();
  EXPECT_FALSE(settingsWritten());
  EXPECT_EQ(capture.calls, (std::vector<std::string>{"start", "stop"}));
  EXPECT_TRUE(services.programEnded());
}

TEST_F(PanelTest, AfterTheProgramEndedKeysDoNothing) {
  showPanel();
  click("Label15");
  panel->close();  // ends the program: capture was running
  ASSERT_TRUE(services.programEnded());
  capture.calls.clear();
  for (const char* name : {"Label17", "Label15", "Label11", "Label10"}) {
    auto* key = child<HotSpot>(name);
    ASSERT_NE(key, nullptr);
    emit key->clicked();
  }
  EXPECT_EQ(child<QLabel>("Label4")->text(), "Left");
  EXPECT_TRUE(capture.calls.empty());
  EXPECT_FALSE(settingsWritten());
}
