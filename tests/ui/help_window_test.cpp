#include "ui/help_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/fake_audio_input.h"
#include "ui/help_text.h"
#include "ui/qt_window_services.h"

namespace {

std::string lineOf(const std::string& text, int number) {
  std::size_t begin = 0;
  for (int n = 1; n < number; ++n) begin = text.find("\r\n", begin) + 2;
  return text.substr(begin, text.find("\r\n", begin) - begin);
}

uint64_t fnv1a(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
  return hash;
}

TEST(HelpText, IsTheSixtyTwoFixedLinesJoinedByCrLf) {
  const std::string text = helpText();
  EXPECT_EQ(text.size(), 3784u);
  EXPECT_EQ(fnv1a(text), 0x7e95d7e2a64dfe8bu);

  std::size_t crlf = 0, cr = 0, lf = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) ++crlf;
    cr += text[i] == '\r';
    lf += text[i] == '\n';
  }
  EXPECT_EQ(crlf, 61u);
  EXPECT_EQ(cr, 61u);
  EXPECT_EQ(lf, 61u);
  EXPECT_NE(text.back(), '\n');

  EXPECT_EQ(lineOf(text, 1),
            "     Help with Orrelin Laboratories QX-7150 Frequency Counter / ACVM");
  EXPECT_EQ(lineOf(text, 2), std::string(36, ' ') + "rev. 1.04  build 21-Aug-04");
  EXPECT_EQ(lineOf(text, 6), "   box on the left). ");
  EXPECT_EQ(lineOf(text, 30), "   ");
  EXPECT_EQ(
      lineOf(text, 39),
      "   waves and triangle waves and poor on square waves. The math algorithm is good but ");
  EXPECT_EQ(lineOf(text, 60),
            "   For the latest updates visit:  www.orrelin-labs.example  or email:  "
            "support@orrelin-labs.example");
  EXPECT_EQ(lineOf(text, 61), " ");
  EXPECT_EQ(lineOf(text, 62), " ");
  for (int n = 1; n <= kHelpLineCount; ++n) {
    EXPECT_EQ(lineOf(text, n), helpLines()[static_cast<std::size_t>(n - 1)]) << "line " << n;
  }
}

class HelpWindowTest : public ::testing::Test {
 protected:
  HelpWindowTest() {
    input.devices = {std::string("Line In"), std::string("Microphone"), std::string("USB Audio")};
    state->DeviceId = 1;
  }
  // Closed help windows delete themselves at the next turn of the event loop.
  static void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static int helpWindowsShown() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      count += w->objectName() == "Helpnow" && w->isVisible();
    }
    return count;
  }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeAudioInput input;
  QtWindowServices services;
  HelpWindowOpener help{input, *state, services};
};

TEST_F(HelpWindowTest, OpensAsAFreeWindowWithTheDeviceListAndTheHelpText) {
  help.open();
  Helpnow* window = help.window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Configure and Help for the QX-7150");
  EXPECT_EQ(window->size(), QSize(509, 376));
  EXPECT_EQ(window->parentWidget(), nullptr);
  EXPECT_FALSE(window->isModal());

  QListWidget* list = window->deviceList();
  EXPECT_EQ(list->geometry(), QRect(8, 8, 241, 56));
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "Line In");
  EXPECT_EQ(list->item(2)->text(), "USB Audio");
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(state->DeviceId, 1);

  QLabel* label = window->instruction();
  EXPECT_EQ(label->geometry(), QRect(256, 16, 241, 49));
  EXPECT_TRUE(label->wordWrap());
  EXPECT_EQ(label->text(),
            "Double-click on the recording device of your choice. The program will remeber this "
            "device as it's default the next time you launch the application.");

  QPlainTextEdit* box = window->helpBox();
  EXPECT_EQ(box->geometry(), QRect(0, 72, 505, 297));
  EXPECT_FALSE(box->isReadOnly());
  EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0, 0, 0));
  EXPECT_EQ(box->palette().color(QPalette::Text), QColor(255, 224, 192));
  EXPECT_EQ(box->toPlainText(), QString::fromStdString(helpText()).replace("\r\n", "\n"));
  EXPECT_EQ(box->document()->blockCount(), kHelpLineCount);
  EXPECT_EQ(window->focusWidget(), box);
}

TEST_F(HelpWindowTest, ChoosingAnEntrySetsTheDeviceAtOnce) {
  help.open();
  help.window()->deviceList()->setCurrentRow(2);
  EXPECT_EQ(state->DeviceId, 2);
  help.window()->deviceList()->setCurrentRow(0);
  EXPECT_EQ(state->DeviceId, 0);
}

// With no entry selected (DeviceId names no device), the keyboard focus entering the list makes
// an entry current without choosing it; only a click, an arrow key or Enter chooses.
TEST_F(HelpWindowTest, OnlyARealChoiceInTheListChangesTheDevice) {
  struct Case {
    const char* what;
    std::function<void(QListWidget&)> choose;
    int32_t deviceId;
  };
  const Case cases[] = {
      {"focus only", [](QListWidget&) {}, 5},
      {"arrow down", [](QListWidget& l) { QTest::keyClick(&l, Qt::Key_Down); }, 1},
      {"Enter on the current entry", [](QListWidget& l) { QTest::keyClick(&l, Qt::Key_Return); },
       0},
      {"click",
       [](QListWidget& l) {
         QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, l.visualItemRect(l.item(2)).center());
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state->DeviceId = 5;
    help.open();
    Helpnow* window = help.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(window->deviceList()->currentRow(), -1);

    window->deviceList()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), window->deviceList());
    c.choose(*window->deviceList());

    EXPECT_EQ(state->DeviceId, c.deviceId);
    window->close();
    runDeferredDeletes();
  }
}

TEST_F(HelpWindowTest, TabInTheHelpTextMovesToTheListAndTypesNothing) {
  help.open();
  Helpnow* window = help.window();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QPlainTextEdit* box = window->helpBox();
  ASSERT_EQ(QApplication::focusWidget(), box);

  QTest::keyClick(box, Qt::Key_Tab);

  EXPECT_EQ(QApplication::focusWidget(), window->deviceList());
  EXPECT_FALSE(box->toPlainText().contains('\t'));
  EXPECT_EQ(box->toPlainText(), QString::fromStdString(helpText()).replace("\r\n", "\n"));
}

// Every wrapped line of the instruction, as the label lays it out in its font, lies inside the
// label's rectangle: nothing is cut off at the bottom or the right.
TEST_F(HelpWindowTest, TheWholeInstructionFitsItsRectangle) {
  help.open();
  const QLabel* label = help.window()->instruction();
  const QRect room = label->contentsRect();
  const QFontMetrics metrics(label->font());
  const QRect needed =
      metrics.boundingRect(room, Qt::TextWordWrap | label->alignment(), label->text());
  EXPECT_TRUE(room.contains(needed)) << needed.width() << " x " << needed.height();
  EXPECT_LE(label->heightForWidth(room.width()), room.height());
  // The last word is drawn: the text's lines, wrapped at the label's width, number at most
  // as many as fit in its height.
  int lines = 0;
  QString line;
  for (const QString& word : label->text().split(' ')) {
    const QString longer = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room.width()) {
      ++lines;
      line = word;
    } else {
      line = longer;
    }
  }
  ++lines;
  EXPECT_LE(lines * metrics.lineSpacing(), room.height() + metrics.leading()) << lines;
  EXPECT_GE(label->font().pixelSize(), 6);
}

TEST_F(HelpWindowTest, HelpWhileOpenOnlyBringsTheWindowForward) {
  help.open();
  Helpnow* first = help.window();
  first->helpBox()->appendPlainText("typed by the operator");
  input.devices.pop_back();

  help.open();

  EXPECT_EQ(help.window(), first);
  EXPECT_EQ(helpWindowsShown(), 1);
  EXPECT_TRUE(first->helpBox()->toPlainText().endsWith("typed by the operator"));
  EXPECT_EQ(first->deviceList()->count(), 3);  // not rebuilt
}

TEST_F(HelpWindowTest, AClosedWindowIsGoneAndTheNextHelpBuildsItAfresh) {
  help.open();
  help.window()->helpBox()->appendPlainText("typed by the operator");
  help.window()->close();
  runDeferredDeletes();
  EXPECT_EQ(help.window(), nullptr);
  EXPECT_EQ(helpWindowsShown(), 0);

  input.devices = {std::string("Only device")};
  state->DeviceId = 5;
  help.open();

  ASSERT_NE(help.window(), nullptr);
  EXPECT_EQ(help.window()->helpBox()->toPlainText(),
            QString::fromStdString(helpText()).replace("\r\n", "\n"));
  ASSERT_EQ(help.window()->deviceList()->count(), 1);
  EXPECT_EQ(help.window()->deviceList()->currentRow(), -1);  // DeviceId names no device
  EXPECT_EQ(state->DeviceId, 5);
}

TEST_F(HelpWindowTest, WithNoDeviceTheListIsEmptyAndTheTextComplete) {
  input.devices.clear();
  help.open();
  EXPECT_EQ(help.window()->deviceList()->count(), 0);
  EXPECT_EQ(help.window()->helpBox()->document()->blockCount(), kHelpLineCount);
}

TEST_F(HelpWindowTest, ResizingMovesAndStretchesNothing) {
  help.open();
  Helpnow* window = help.window();
  window->resize(900, 700);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->deviceList()->geometry(), QRect(8, 8, 241, 56));
  EXPECT_EQ(window->instruction()->geometry(), QRect(256, 16, 241, 49));
  EXPECT_EQ(window->helpBox()->geometry(), QRect(0, 72, 505, 297));
}

}  // namespace
