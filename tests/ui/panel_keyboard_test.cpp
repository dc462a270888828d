// The panel from the keyboard and through assistive technology: Tab walks the keys in reading
// order, Space and Enter press the key with the focus, the shortcuts press their keys, and each
// key and readout has the name a screen reader says.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/panel_fixture.h"
#include "ui/hot_spot.h"

namespace {

class PanelKeyboardTest : public PanelTest {
 protected:
  void showActive() {
    showPanel();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  }
  // A key as the window system delivers it, to whatever has the focus.
  void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(panel->windowHandle(), key, modifiers);
  }
  QString focused() const {
    const QWidget* widget = QApplication::focusWidget();
    return widget != nullptr ? widget->objectName() : QStringLiteral("(none)");
  }
};

// A panel of its own for each row of a table.
struct KeyboardPanel : PanelKeyboardTest {
  void TestBody() override {}
  using PanelKeyboardTest::focused;
  using PanelKeyboardTest::showActive;
  using PanelKeyboardTest::type;
  using PanelTest::capture;
  using PanelTest::child;
  using PanelTest::state;
};

// Every focusable control in the order Tab reaches it from START: the keys row by row, the X,
// then the two boxes of the display (AVE COUNT first), and round again.
TEST_F(PanelKeyboardTest, TabWalksTheKeysInReadingOrderAndShiftTabWalksBack) {
  showActive();
  EXPECT_EQ(focused(), "Label15") << "the focus starts on START, not in a box";
  const QStringList fromStart = {
      "Label16", "Label17", "Label18",                                   // STOP, L / R, Log Start
      "Label12", "Label19",                                              // LF, End
      "Label13", "Label21", "Label22", "Label24", "Label25", "Label26",  // FFT, Set .. Lock
      "Label20",                                                         // Recall
      "Label27", "Label28", "Label29", "Label30", "Label31", "Label32", "Label33",  // pk-pk ..
      "Label10",                                                                    // X
      "Text2",   "Text3",                                                           // the boxes
      "Label11", "Label14", "Label15",  // Trad., Hz/ms, START
  };
  QStringList walked;
  for (qsizetype i = 0; i < fromStart.size(); ++i) {
    type(Qt::Key_Tab);
    walked << focused();
  }
  EXPECT_EQ(walked, fromStart);

  QStringList back;
  for (qsizetype i = 0; i < fromStart.size(); ++i) {
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    back << focused();
  }
  QStringList expectedBack(fromStart.rbegin() + 1, fromStart.rend());
  expectedBack << "Label15";
  EXPECT_EQ(back, expectedBack);
}

// Keys pressed from the keyboard alone, each row on a fresh panel: what the record shows after.
TEST(PanelKeyboard, KeysPressedFromTheKeyboard) {
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  };
  struct Case {
    const char* name;
    std::vector<Step> keys;
    const char* focus;  // the control with the focus afterwards
    std::function<bool(const InstrumentState&, const RecordingCapture&)> shows;
  };
  using S = InstrumentState;
  using C = RecordingCapture;
  const std::vector<Step> toLR = {{Qt::Key_Tab}, {Qt::Key_Tab}};
  const Case cases[] = {
      {"Space on START",
       {{Qt::Key_Space}},
       "Label15",
       [](const S& s, const C& c) { return c.calls.size() == 1 && s.WaveInHandle != 0; }},
      {"Return on STOP",
       {{Qt::Key_Space}, {Qt::Key_Tab}, {Qt::Key_Return}},
       "Label16",
       [](const S& s, const C& c) { return c.calls.size() == 2 && s.WaveInHandle == 0; }},
      {"Enter on L / R",
       {{Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Enter, Qt::KeypadModifier}},
       "Label17",
       [](const S& s, const C&) { return s.RightChannel == 1; }},
      {"Space twice on L / R",
       {{Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Space}, {Qt::Key_Space}},
       "Label17",
       [](const S& s, const C&) { return s.RightChannel == 0; }},
      {"Shift+Tab to Hz/ms, Space",
       {{Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Space}},
       "Label14",
       [](const S& s, const C&) { return s.PeriodMode == 1; }},
      {"a letter presses nothing",
       {{Qt::Key_A}, {Qt::Key_0}},
       "Label15",
       [](const S& s, const C& c) { return c.calls.empty() && s.WaveInHandle == 0; }},
      {"F5 starts anywhere",
       {{Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_F5}},
       "Label17",
       [](const S& s, const C&) { return s.WaveInHandle != 0 && s.RightChannel == 0; }},
      {"Esc stops",
       {{Qt::Key_F5}, {Qt::Key_Escape}},
       "Label15",
       [](const S& s, const C& c) { return c.calls.size() == 2 && s.WaveInHandle == 0; }},
  };
  for (const Case& c : cases) {
    KeyboardPanel f;
    f.showActive();
    for (const Step& step : c.keys) f.type(step.key, step.modifiers);
    EXPECT_EQ(f.focused(), c.focus) << c.name;
    EXPECT_TRUE(c.shows(*f.state, f.capture)) << c.name;
    // The box texts are untouched by keys meant for the keys.
    EXPECT_EQ(f.child<QLineEdit>("Text2")->text(), "30") << c.name;
  }
}

TEST_F(PanelKeyboardTest, AKeyPressedFromTheKeyboardLooksPressedForAMoment) {
  showActive();
  auto* start = child<HotSpot>("Label15");
  type(Qt::Key_Space);
  EXPECT_TRUE(start->looksPressed());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !start->looksPressed(); }, 2000));

  QWidget* key = child("Label17");
  const QPoint centre = key->mapTo(panel.get(), key->rect().center());
  QTest::mousePress(panel->windowHandle(), Qt::LeftButton, {}, centre);
  EXPECT_TRUE(child<HotSpot>("Label17")->looksPressed());
  QTest::mouseRelease(panel->windowHandle(), Qt::LeftButton, {}, centre);
  EXPECT_FALSE(child<HotSpot>("Label17")->looksPressed());
}

TEST_F(PanelKeyboardTest, CtrlQPressesXAndSavesTheSettings) {
  showActive();
  type(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(settingsWritten());
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(PanelKeyboardTest, CtrlCCopiesTheReadingsAndLeavesABoxItsOwnCopy) {
  showActive();
  services.setText(kFrequencyDisplay, "1001.3");
  services.setText(kLevelDisplay, "682.0");
  services.setText(kLevelUnit, "mV");
  type(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "1001.3 Hz, 682.0 mV pk-pk");

  auto* box = child<QLineEdit>("Text2");
  box->setFocus();
  box->selectAll();
  type(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "30");
}

QString accessibleText(QWidget* widget, QAccessible::Text kind) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face != nullptr ? face->text(kind) : QString();
}

TEST_F(PanelKeyboardTest, KeysAreButtonsWithNamesDescriptionsAndTheirShortcuts) {
  struct Row {
    const char* control;
    const char* name;
    const char* descriptionHas;
  };
  const Row rows[] = {
      {"Label15", "START", "Start measuring (F5)"},
      {"Label16", "STOP", "(Esc)"},
      {"Label30", "Help", "(F1)"},
      {"Label10", "Exit", "Save the settings and end the program (Ctrl+Q)"},
      {"Label25", "Frequency Ave", "Average the last Ave count"},
      {"Label11", "Traditional", "pulse counting"},
  };
  for (const Row& row : rows) {
    QWidget* key = child(row.control);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(key);
    ASSERT_NE(face, nullptr) << row.control;
    EXPECT_EQ(face->role(), QAccessible::Button) << row.control;
    EXPECT_EQ(face->text(QAccessible::Name), row.name);
    EXPECT_TRUE(face->text(QAccessible::Description).contains(row.descriptionHas))
        << face->text(QAccessible::Description).toStdString();
    EXPECT_TRUE(key->toolTip().contains(row.descriptionHas)) << row.control;
  }
  // Every key has a name of its own.
  QStringList names;
  for (const HotSpot* key : panel->findChildren<HotSpot*>()) names << key->accessibleName();
  names.removeDuplicates();
  EXPECT_EQ(names.size(), 23);
  EXPECT_FALSE(names.contains(QString()));

  // Assistive technology presses a key through its press action.
  QAccessibleInterface* lr = QAccessible::queryAccessibleInterface(child("Label17"));
  ASSERT_NE(lr->actionInterface(), nullptr);
  lr->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(state->RightChannel, 1);
}

TEST_F(PanelKeyboardTest, ReadoutsSayTheirReadingWithItsUnit) {
  struct Row {
    std::vector<std::pair<PanelElement, const char*>> shown;
    const char* frequency;
    const char* level;
  };
  const Row rows[] = {
      {{{kFrequencyDisplay, "1001.3"}, {kLevelDisplay, "682.0"}, {kLevelUnit, "mV"}},
       "Frequency 1001.3 hertz",
       "Level 682.0 millivolts peak to peak"},
      {{{kFrequencyDisplay, "998.73"},
        {kFrequencyUnit, "us"},
        {kLevelDisplay, "-6.02"},
        {kLevelUnit, "dBV"},
        {kLevelTypeCaption, "RMS"}},
       "Frequency 998.73 microseconds",
       "Level -6.02 dB volts RMS"},
      {{{kFrequencyDisplay, "----"}, {kFrequencyUnit, "ms"}, {kLevelDisplay, ""}},
       "Frequency no reading",
       "Level no reading"},
  };
  for (const Row& row : rows) {
    for (const auto& [element, text] : row.shown) services.setText(element, text);
    EXPECT_EQ(accessibleText(child("Label36"), QAccessible::Name), row.frequency);
    EXPECT_EQ(accessibleText(child("Label37"), QAccessible::Name), row.level);
  }
  EXPECT_FALSE(accessibleText(child("Label36"), QAccessible::Description).isEmpty());
  EXPECT_EQ(accessibleText(child("Text3"), QAccessible::Name), "Trig level");
  EXPECT_EQ(accessibleText(child("Text2"), QAccessible::Name), "Ave count");
}

TEST_F(PanelKeyboardTest, TheReadoutsTooltipNamesTheInputInUse) {
  showPanel();
  std::string input = "Built-in Audio Analog Stereo";
  panel->setInputNamer([&] { return input; });
  QWidget* readout = child("Label36");
  const auto tipOf = [&] {
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), readout->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(readout, &help);
    return readout->toolTip();
  };
  EXPECT_TRUE(tipOf().contains("Input: Built-in Audio Analog Stereo")) << tipOf().toStdString();
  input.clear();
  EXPECT_TRUE(tipOf().contains("Input: none chosen"));
}

}  // namespace
