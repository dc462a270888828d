// Where the instrument's windows open: the rule as a table of screens, panels and sizes, and the
// real windows on the test's screen (an 800 x 600 offscreen screen; CTest runs the
// WindowsOnScreen tests again on a 1280 x 800 screen at twice the scale, 640 x 400 logical).

#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <memory>

#include "core/added_settings.h"
#include "support/fake_audio_input.h"
#include "tests/ui/panel_fixture.h"
#include "ui/analysis_windows.h"
#include "ui/help_window.h"

namespace {

TEST(WindowPlacement, BesideThePanelWhereThereIsRoomAlwaysWhollyOnTheScreen) {
  const QRect hd(0, 0, 1920, 1080);
  const QRect small(0, 0, 800, 600);
  const QRect rightScreen(1920, 0, 1280, 1024);
  struct Case {
    const char* name;
    QRect available, panel;
    QSize size;
    std::optional<QRect> remembered;
    QRect placed;
  };
  // Placed windows sit 8 px from the panel: a panel at x 100, 610 wide ends at 709, so the window
  // starts at 718. On the left, 1300 − 8 − 860 = 432. Below, 307 + 8 = 315. Sliding up moves the
  // top to 1080 − 460 = 620. Centred gives (800 − 500) / 2 = 150. A remembered place partly off
  // the screen moves to 1920 − 400 = 1520 and 1080 − 300 = 780. A place on a screen that is gone
  // falls back to beside the panel.
  const Case cases[] = {
      {"right of the panel", hd, {100, 100, 610, 307}, {860, 460}, {}, {718, 100, 860, 460}},
      {"left when the right has no room",
       hd,
       {1300, 100, 610, 307},
       {860, 460},
       {},
       {432, 100, 860, 460}},
      {"sliding up along the panel's side",
       hd,
       {100, 900, 610, 307},
       {860, 460},
       {},
       {718, 620, 860, 460}},
      {"below when neither side has room",
       small,
       {0, 0, 610, 307},
       {300, 200},
       {},
       {0, 315, 300, 200}},
      {"centred when nothing beside fits",
       small,
       {0, 0, 610, 307},
       {500, 400},
       {},
       {150, 100, 500, 400}},
      {"cut to the screen", small, {0, 0, 610, 307}, {1720, 920}, {}, {0, 0, 800, 600}},
      {"on the panel's own screen",
       rightScreen,
       {2000, 100, 610, 307},
       {500, 400},
       {},
       {2618, 100, 500, 400}},
      {"no panel: centred", small, QRect(), {400, 300}, {}, {200, 150, 400, 300}},
      {"remembered",
       hd,
       {100, 100, 610, 307},
       {860, 460},
       QRect(50, 600, 700, 400),
       {50, 600, 700, 400}},
      {"remembered partly off the screen: moved on",
       hd,
       {100, 100, 610, 307},
       {860, 460},
       QRect(1700, 900, 400, 300),
       {1520, 780, 400, 300}},
      {"remembered larger than the screen: cut",
       small,
       {0, 0, 610, 307},
       {860, 460},
       QRect(-10, 0, 1600, 1200),
       {0, 0, 800, 600}},
      {"remembered on a screen now gone",
       hd,
       {100, 100, 610, 307},
       {860, 460},
       QRect(2500, 100, 860, 460),
       {718, 100, 860, 460}},
  };
  for (const Case& c : cases) {
    const QRect placed = placedWindowRect(c.available, c.panel, c.size, c.remembered);
    EXPECT_EQ(placed, c.placed) << c.name;
    // Every case must also end up wholly inside the available area.
    EXPECT_TRUE(c.available.contains(placed)) << c.name;
  }
}

TEST(WindowPlacement, RememberedPlacesReadBackAndBadTextsAreNone) {
  EXPECT_EQ(windowRectText(QRect(-12, 40, 860, 460)), "-12,40,860,460");
  EXPECT_EQ(windowRectFromText("-12,40,860,460"), QRect(-12, 40, 860, 460));
  EXPECT_EQ(windowRectFromText(" 1, 2 ,3,4"), QRect(1, 2, 3, 4));
  // Refused texts include the empty text, the wrong number of fields, a zero width, a negative
  // height, non-integers and a value beyond int.
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,2,0,4", "1,2,3,-4", "a,b,c,d", "1.5,2,3,4",
                          "99999999999,0,1,1"}) {
    EXPECT_FALSE(windowRectFromText(bad)) << bad;
  }
}

// The panel at the screen's top-left corner, and the windows it opens.
class WindowsOnScreen : public PanelTest {
 protected:
  void SetUp() override {
    // Moves the panel to the top-left of its screen's free area before it is shown.
    panel->move(panel->screen()->availableGeometry().topLeft());
    showPanel();
  }
  // The window wholly inside the free area of the panel's screen, and not over the panel when
  // the screen has room for it beside the panel.
  void expectFits(const QWidget& window) {
    const QRect available = panel->screen()->availableGeometry();
    const QRect placed = window.frameGeometry();
    EXPECT_TRUE(available.contains(placed))
        << window.objectName().toStdString() << " at " << windowRectText(placed) << " on "
        << windowRectText(available) << " (device pixel ratio " << window.devicePixelRatio() << ")";
    // There is room beside the panel when the space right of its frame is wider than the window,
    // or the space below it is taller.
    const bool roomBeside = available.right() - panel->frameGeometry().right() > placed.width() ||
                            available.bottom() - panel->frameGeometry().bottom() > placed.height();
    if (roomBeside) {
      EXPECT_FALSE(placed.intersects(panel->frameGeometry()));
    }
  }

  MeasurementFeed feed;
  // Outlives the windows, which keep their places in it as they close.
  AddedSettings settings;
  // Built over feed and state, which are constructed before it.
  AnalysisWindows windows{feed, *state};
};

TEST_F(WindowsOnScreen, SpectrumTrendAndHelpOpenWhollyOnThePanelsScreen) {
  windows.openSpectrum();
  windows.openTrend();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.spectrumWindow()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.trendWindow()));
  expectFits(*windows.spectrumWindow());
  expectFits(*windows.trendWindow());

  FakeAudioInput input;
  HelpWindowOpener help(input, *state, services);
  help.open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help.window()));
  expectFits(*help.window());
}

TEST_F(WindowsOnScreen, AWindowOpensWhereItWasClosed) {
  // Must come before the window opens, so that closing it writes its place.
  windows.rememberPlacesIn(settings);
  windows.openTrend();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.trendWindow()));
  // The operator makes it smaller where it is.
  TrendWindow* trend = windows.trendWindow();
  QRect chosen = trend->geometry();
  // Shrinks the window by 40 × 30 but never below its minimum size hint.
  chosen.setSize((chosen.size() - QSize(40, 30)).expandedTo(trend->minimumSizeHint()));
  windows.trendWindow()->setGeometry(chosen);
  windows.trendWindow()->close();
  // Lets the close be handled before the saved text is read back.
  QTest::qWait(10);
  EXPECT_EQ(windowRectFromText(settings.get(AddedText{"window.trend", ""})), chosen);

  windows.openTrend();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.trendWindow()));
  // Reopened, the window takes the remembered rectangle instead of a place beside the panel.
  EXPECT_EQ(windows.trendWindow()->geometry(), chosen);
}

}  // namespace
