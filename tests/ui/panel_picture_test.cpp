// The panel as the operator sees it after startup, grabbed from the offscreen window: the
// faceplate behind, the saved readouts and captions on the display. With
// TAVIK_PANEL_SCREENSHOT set (scripts/panel-screenshot) the picture is also written there.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <functional>

#include "core/program_steps.h"
#include "core/settings_file.h"
#include "tests/ui/panel_fixture.h"

namespace {

int countPixels(const QImage& image, QRect area, const std::function<bool(QColor)>& matches) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (matches(image.pixelColor(x, y))) ++count;
    }
  }
  return count;
}

bool isAmber(QColor c) {
  return c.red() > 200 && c.green() > 140 && c.blue() < 170;
}
bool isBlack(QColor c) {
  return c.red() < 8 && c.green() < 8 && c.blue() < 8;
}
bool isMetal(QColor c) {
  return c.red() > 215 && c.green() > 210 && c.blue() > 200 && c.red() >= c.blue();
}

}  // namespace

TEST_F(PanelTest, AfterStartupThePanelShowsTheFaceplateAndTheSavedReadouts) {
  // A settings file as EXIT leaves it after measuring the demo's tone, 1000 Hz at half scale,
  // in FFT mode: 1001.3 Hz and 682.0 mV peak to peak, as qx7150-measure reads the same tone.
  {
    auto saved = std::make_unique<InstrumentState>();
    saved->AveCount = 30;
    saved->FreqText.assign("1001.3");
    saved->LevelText.assign("682.0");
    saved->TrigLevel = 2;
    saved->LevelPkpk = 1;
    saved->MilliVolts = 1;
    saveSettings(*saved, settingsPath);
  }
  ASSERT_TRUE(runStartupSequence(*state, services, StartupSteps{[] { return true; }, {}, {}},
                                 settingsPath));
  showPanel();
  EXPECT_EQ(child<QLabel>("Label36")->text(), "1001.3");
  EXPECT_EQ(child<QLabel>("Label23")->text(), "mV");

  // No text cursor in the picture.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(610, 307));
  // Metal between the keys, black glass in the display window, amber digits in both readouts.
  EXPECT_GT(countPixels(shot, {300, 130, 40, 15}, isMetal), 550);
  EXPECT_GT(countPixels(shot, {300, 75, 50, 20}, isBlack), 950);
  EXPECT_GT(countPixels(shot, {96, 40, 161, 33}, isAmber), 150);
  EXPECT_GT(countPixels(shot, {360, 40, 153, 33}, isAmber), 100);
  // The corners outside the rounded plate are black.
  EXPECT_TRUE(isBlack(shot.pixelColor(0, 0)));
  EXPECT_TRUE(isBlack(shot.pixelColor(609, 306)));

  const QString path = qEnvironmentVariable("TAVIK_PANEL_SCREENSHOT");
  if (!path.isEmpty()) {
    EXPECT_TRUE(shot.save(path, "PNG")) << path.toStdString();
  }
}
