// The front panel as it is created: the window, every hot spot and display element at its
// rectangle, the look and initial content of the display table, the edit boxes' tab order.

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "tests/ui/panel_fixture.h"

namespace {

struct Place {
  const char* name;
  QRect rect;
};

// Every hot spot: the 22 keys, the drag strip and the "X".
const Place kHotSpots[] = {
    {"Label11", {32, 160, 65, 25}},  {"Label12", {32, 192, 65, 25}},
    {"Label13", {32, 224, 65, 25}},  {"Label14", {112, 160, 57, 25}},
    {"Label15", {200, 152, 97, 41}}, {"Label16", {320, 152, 89, 41}},
    {"Label17", {440, 160, 65, 25}}, {"Label18", {520, 160, 57, 25}},
    {"Label19", {512, 192, 65, 25}}, {"Label20", {512, 224, 65, 25}},
    {"Label21", {120, 216, 57, 25}}, {"Label22", {184, 216, 65, 25}},
    {"Label24", {272, 216, 65, 25}}, {"Label25", {352, 216, 65, 25}},
    {"Label26", {424, 216, 57, 25}}, {"Label27", {48, 264, 65, 25}},
    {"Label28", {120, 264, 57, 25}}, {"Label29", {184, 264, 57, 25}},
    {"Label30", {272, 264, 65, 25}}, {"Label31", {352, 264, 65, 25}},
    {"Label32", {424, 264, 57, 25}}, {"Label33", {488, 264, 57, 25}},
    {"Label35", {40, 8, 521, 25}},   {"Label10", {576, 21, 9, 17}},
};

enum Colour { Amber, Light };

struct Element {
  const char* name;
  QRect rect;
  int pixelSize;
  bool bold;
  Colour colour;
  Qt::Alignment horizontal;
  const char* text;
  bool visible;
};

const Element kDisplay[] = {
    {"Label36", {96, 40, 161, 33}, 32, false, Amber, Qt::AlignHCenter, "0.0", true},
    {"Label1", {256, 48, 41, 17}, 16, true, Light, Qt::AlignHCenter, "Hz", true},
    {"Label37", {360, 40, 153, 33}, 32, false, Amber, Qt::AlignHCenter, "0.0", true},
    {"Label23", {512, 48, 33, 17}, 16, true, Light, Qt::AlignHCenter, "V", true},
    {"Label38", {88, 82, 65, 17}, 11, false, Light, Qt::AlignLeft, "Trig level", true},
    {"Label39", {472, 82, 49, 17}, 11, false, Light, Qt::AlignRight, "Ave count", true},
    {"Label5", {72, 104, 57, 17}, 11, false, Light, Qt::AlignLeft, "Traditional", true},
    {"Label9", {144, 104, 25, 17}, 11, false, Light, Qt::AlignLeft, "Set", false},
    {"Label7", {184, 104, 33, 17}, 11, false, Light, Qt::AlignLeft, "pkpk", true},
    {"Label34", {240, 104, 41, 17}, 11, false, Light, Qt::AlignLeft, "Ave Fr", false},
    {"Label6", {344, 104, 25, 17}, 11, false, Light, Qt::AlignLeft, "Lock", false},
    {"Label8", {400, 104, 41, 17}, 11, false, Light, Qt::AlignLeft, "Smooth", false},
    {"Label4", {464, 104, 33, 17}, 11, false, Light, Qt::AlignLeft, "Left", true},
    {"Label3", {520, 104, 25, 17}, 11, false, Light, Qt::AlignLeft, "LOG", false},
};

QColor colourOf(Colour c) {
  return c == Amber ? QColor(255, 192, 128) : QColor(255, 224, 192);
}

}  // namespace

TEST_F(PanelTest, WindowIsAFixedFramelessToolWindowWithTitleAndIcon) {
  EXPECT_EQ(panel->objectName(), "TavikCounter");
  EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(panel->windowType(), Qt::Tool);  // kept out of the taskbar
  EXPECT_TRUE(panel->testAttribute(Qt::WA_QuitOnClose));
  EXPECT_EQ(panel->minimumSize(), QSize(610, 307));
  EXPECT_EQ(panel->maximumSize(), QSize(610, 307));
  EXPECT_EQ(panel->windowTitle(), "Tavik Counter");
  EXPECT_FALSE(panel->windowIcon().isNull());
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::black));
}

TEST_F(PanelTest, FaceplateAndIconAreCompiledIn) {
  const QImage faceplate(QStringLiteral(":/faceplate.jpg"));
  EXPECT_EQ(faceplate.size(), QSize(611, 307));
  EXPECT_EQ(QImage(QStringLiteral(":/icon.png")).size(), QSize(32, 32));
}

TEST_F(PanelTest, EveryHotSpotLiesAtItsRectangleAndShowsNothingButTheX) {
  for (const Place& place : kHotSpots) {
    SCOPED_TRACE(place.name);
    QWidget* spot = child(place.name);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->geometry(), place.rect);
    EXPECT_FALSE(spot->isHidden());
    const auto* label = qobject_cast<QLabel*>(spot);
    if (label != nullptr && QByteArray(place.name) != "Label10") {
      EXPECT_TRUE(label->text().isEmpty());
      EXPECT_FALSE(label->autoFillBackground());
    }
  }
}

TEST_F(PanelTest, TheXIsBoldTextOnTheMetalsColour) {
  auto* x = child<QLabel>("Label10");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->text(), "X");
  EXPECT_EQ(x->font().pixelSize(), 13);
  EXPECT_TRUE(x->font().bold());
  EXPECT_TRUE(x->autoFillBackground());
  EXPECT_EQ(x->palette().color(QPalette::Window), QColor(236, 232, 227));
  EXPECT_EQ(x->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::ButtonText));
}

TEST_F(PanelTest, DisplayElementsHaveTheirPlaceLookAndInitialContent) {
  for (const Element& e : kDisplay) {
    SCOPED_TRACE(e.name);
    auto* label = child<QLabel>(e.name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), e.rect);
    EXPECT_EQ(label->font().pixelSize(), e.pixelSize);
    EXPECT_EQ(label->font().bold(), e.bold);
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, e.horizontal);
    EXPECT_EQ(label->text(), e.text);
    EXPECT_EQ(!label->isHidden(), e.visible);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), colourOf(e.colour));
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::black));
  }
}

TEST_F(PanelTest, PanelFontsAreDrawnWithLiberationSans) {
  for (const char* name : {"Label36", "Label1", "Label5", "Label10"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(QFontInfo(child(name)->font()).family(), "Liberation Sans");
  }
  EXPECT_EQ(child("Label36")->font().family(), "Arial");
  EXPECT_EQ(child("Label5")->font().family(), "MS Sans Serif");
}

TEST_F(PanelTest, RunLampIsABlackSquare) {
  auto* lamp = child<QLabel>("Label2");
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->geometry(), QRect(301, 104, 10, 10));
  EXPECT_TRUE(lamp->text().isEmpty());
  EXPECT_EQ(lamp->palette().color(QPalette::Window), QColor(Qt::black));
}

TEST_F(PanelTest, EditBoxesAreFlatBlackCentredAndHoldTheirInitialTexts) {
  const struct {
    const char* name;
    QRect rect;
    const char* text;
  } boxes[] = {{"Text3", {56, 80, 33, 19}, "2"}, {"Text2", {528, 80, 33, 19}, "30"}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    auto* edit = child<QLineEdit>(box.name);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), box.rect);
    EXPECT_EQ(edit->text(), box.text);
    EXPECT_FALSE(edit->hasFrame());
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(255, 224, 192));
    EXPECT_EQ(edit->font().pixelSize(), 11);
  }
}

TEST_F(PanelTest, TabMovesFromTheAveCountBoxToTheTrigLevelBoxAndBack) {
  showPanel();
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  auto* text2 = child<QLineEdit>("Text2");
  auto* text3 = child<QLineEdit>("Text3");
  // Text2 is the first to take the focus in the new window.
  EXPECT_EQ(QApplication::focusWidget(), text2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), text3);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), text2);
}

TEST_F(PanelTest, TimerTicksEverySecond) {
  auto* timer = panel->findChild<QTimer*>(QStringLiteral("Timer1"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 1000);
  EXPECT_TRUE(timer->isActive());
}

TEST_F(PanelTest, ServicesReachThePanelsElements) {
  services.setText(PanelElement::Label36, "1000.02");
  services.setText(PanelElement::Text3, "2.5");
  services.setVisible(PanelElement::Label3, true);
  services.setBackColor(PanelElement::Label2, 4210816);
  EXPECT_EQ(child<QLabel>("Label36")->text(), "1000.02");
  EXPECT_EQ(services.text(PanelElement::Text3), "2.5");
  EXPECT_FALSE(child("Label3")->isHidden());
  EXPECT_EQ(child("Label2")->palette().color(QPalette::Window), QColor(128, 64, 64));
  services.setBackColor(PanelElement::Label2, 33023);
  EXPECT_EQ(child("Label2")->palette().color(QPalette::Window), QColor(255, 128, 0));
}
