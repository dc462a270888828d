// The front panel as it is created: every widget against the one table it is built from (the
// keys, the display), the places' invariants (inside the window, inside the display, no two keys
// overlapping, each hot spot over its key in the faceplate picture), the edit boxes' tab order.

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "audio/panel_key_table.h"
#include "tests/ui/panel_fixture.h"
#include "ui/display_table.h"
#include "ui/hot_spot.h"
#include "ui/panel_geometry.h"

namespace {

QRect rectOf(const PanelKeyRow& row) {
  return {row.x, row.y, row.width, row.height};
}

const QRect kDisplayWindow(QPoint(kDisplayLeft, kDisplayTop),
                           QPoint(kDisplayRight - 1, kDisplayBottom - 1));

// The rose-grey face of a key drawn on the faceplate, against the bare metal around it.
bool isKeyFace(QColor c) {
  return c.red() - c.green() >= 10 && c.red() - c.blue() >= 8 && c.red() > 150;
}

// The share of key-face pixels along the left and right inner edges of a rectangle, 4 pixels in
// (clear of the centred legend).
double keyFaceShare(const QImage& picture, QRect r) {
  int face = 0, all = 0;
  for (int y = r.top() + 4; y <= r.bottom() - 4; ++y) {
    for (const int x : {r.left() + 4, r.right() - 4}) {
      face += isKeyFace(picture.pixelColor(x, y)) ? 1 : 0;
      ++all;
    }
  }
  return all == 0 ? 0 : static_cast<double>(face) / all;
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

TEST_F(PanelTest, EveryKeyOfTheTableIsAHotSpotAtItsRowShowingNothingButTheX) {
  for (const PanelKeyRow& row : kPanelKeyTable) {
    SCOPED_TRACE(std::string(row.controlName));
    auto* spot = child<HotSpot>(std::string(row.controlName).c_str());
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->geometry(), rectOf(row));
    EXPECT_FALSE(spot->isHidden());
    if (row.key != PanelKey::Exit) {
      EXPECT_TRUE(spot->text().isEmpty());
      EXPECT_FALSE(spot->autoFillBackground());
    }
  }
  EXPECT_EQ(child("Label35")->geometry(),
            QRect(kTitleStripX, kTitleStripY, kTitleStripWidth, kTitleStripHeight));
}

TEST(PanelKeyPlaces, KeysLieInsideThePanelApartAndOutsideTheDisplay) {
  const QRect panelArea(0, 0, kPanelWidth, kPanelHeight);
  for (const PanelKeyRow& row : kPanelKeyTable) {
    SCOPED_TRACE(std::string(row.controlName));
    EXPECT_TRUE(panelArea.contains(rectOf(row)));
    EXPECT_FALSE(rectOf(row).intersects(kDisplayWindow));
    for (const PanelKeyRow& other : kPanelKeyTable) {
      if (&other == &row) continue;
      EXPECT_FALSE(rectOf(row).intersects(rectOf(other))) << other.controlName;
    }
  }
}

TEST_F(PanelTest, EveryDrawnKeysHotSpotLiesOverItsKeyInTheFaceplate) {
  const QImage faceplate = QImage(QStringLiteral(":/faceplate.jpg"));
  ASSERT_FALSE(faceplate.isNull());
  for (const PanelKeyRow& row : kPanelKeyTable) {
    if (!row.drawn) continue;
    SCOPED_TRACE(std::string(row.controlName));
    EXPECT_GT(keyFaceShare(faceplate, rectOf(row)), 0.9);
    // Five pixels beside the key lies the metal (or the gap to the next key).
    const int middle = row.y + row.height / 2;
    EXPECT_FALSE(isKeyFace(faceplate.pixelColor(row.x - 5, middle)));
    EXPECT_FALSE(isKeyFace(faceplate.pixelColor(row.x + row.width + 4, middle)));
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

TEST_F(PanelTest, DisplayElementsLieInTheDisplayWindowAsTheirRowsSay) {
  for (const DisplayPlace& place : kDisplayTable) {
    SCOPED_TRACE(std::string(place.controlName));
    auto* label = child<QLabel>(std::string(place.controlName).c_str());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(place.x, place.y, place.width, place.height));
    EXPECT_TRUE(kDisplayWindow.contains(label->geometry()));
    EXPECT_EQ(label->text(),
              QString::fromUtf8(place.text.data(), static_cast<qsizetype>(place.text.size())));
    EXPECT_EQ(!label->isHidden(), place.visible);
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              place.amber ? QColor(255, 192, 128) : QColor(255, 224, 192));
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::black));
  }
  for (const EditBoxPlace& box : kEditBoxTable) {
    EXPECT_TRUE(kDisplayWindow.contains(
        child(std::string(panelElementName(box.element)).c_str())->geometry()));
  }
}

TEST_F(PanelTest, ReadoutsAreLargeAndTheUnitsBold) {
  for (const char* name : {"Label36", "Label37"}) {
    EXPECT_EQ(child(name)->font().pixelSize(), 32) << name;
  }
  for (const char* name : {"Label1", "Label23"}) {
    EXPECT_EQ(child(name)->font().pixelSize(), 16) << name;
    EXPECT_TRUE(child(name)->font().bold()) << name;
  }
  EXPECT_EQ(child("Label5")->font().pixelSize(), 11);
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
  // The focus starts on START, not in a box; of the two boxes Text2 comes first.
  EXPECT_EQ(QApplication::focusWidget(), child("Label15"));
  text2->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), text3);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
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
