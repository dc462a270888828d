// The panel as the operator sees it after startup, grabbed from the offscreen window: the
// faceplate behind, the saved readouts and captions on the display. With
// TAVIK_PANEL_SCREENSHOT set (scripts/panel-screenshot) the picture is also written there.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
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

// On a screen at twice the scale (the ui_windows_at_twice_the_scale run) the faceplate is drawn
// from its own picture at twice the resolution: a picture scaled up from 611 x 307 would repeat
// every pixel in blocks of 2 x 2, the one drawn at 2x has detail inside them.
TEST_F(PanelTest, AtTwiceTheScaleTheFaceplateHasDetailOfItsOwn) {
  showPanel();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (panel->devicePixelRatioF() < 2) GTEST_SKIP() << "for a screen at twice the scale";
  ASSERT_EQ(shot.size(), QSize(1220, 614));
  // The START key: its face, its shadow and the edges of its legend.
  const QRect key(2 * 200, 2 * 152, 2 * 97, 2 * 41);
  int blocks = 0;
  int flat = 0;
  for (int y = key.top(); y < key.bottom(); y += 2) {
    for (int x = key.left(); x < key.right(); x += 2) {
      const QRgb corner = shot.pixel(x, y);
      ++blocks;
      flat += shot.pixel(x + 1, y) == corner && shot.pixel(x, y + 1) == corner &&
              shot.pixel(x + 1, y + 1) == corner;
    }
  }
  EXPECT_LT(flat, blocks / 2) << flat << " of " << blocks << " blocks are flat";

  // With TAVIK_FACEPLATE_CROPS set to a folder (scripts/panel-screenshot), the same part of the
  // panel as a 2x desktop showed it before, the 611 x 307 picture scaled up, and as it shows it
  // now, for the README.
  const QString folder = qEnvironmentVariable("TAVIK_FACEPLATE_CROPS");
  if (folder.isEmpty()) return;
  const QRect crop(2 * 180, 2 * 140, 2 * 250, 2 * 62);
  const QImage before =
      QImage(QStringLiteral(":/faceplate.jpg"))
          .scaled(2 * 611, 2 * 307, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
          .copy(crop);
  EXPECT_TRUE(before.save(folder + QStringLiteral("/faceplate-1x.png"), "PNG"));
  EXPECT_TRUE(shot.copy(crop).save(folder + QStringLiteral("/faceplate-2x.png"), "PNG"));
}

// The scalable icon draws what the drawn sizes show: the metal front, the black display with
// its amber trace, the orange lamp.
TEST(Icon, TheScalableIconDrawsTheInstrument) {
  QSvgRenderer svg(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../assets/icon.svg"));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBox(), QRect(0, 0, 32, 32));
  QImage picture(256, 256, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  svg.render(&painter);
  painter.end();
  const QImage drawn(
      QStringLiteral(QT_TESTCASE_SOURCEDIR "/../assets/icons/256x256/tavik-counter.png"));
  ASSERT_FALSE(drawn.isNull());
  for (const QImage* image : {static_cast<const QImage*>(&picture), &drawn}) {
    EXPECT_TRUE(isBlack(image->pixelColor(60, 60)));    // the display
    EXPECT_TRUE(isMetal(image->pixelColor(128, 10)));   // the front
    EXPECT_GT(image->pixelColor(212, 204).red(), 240);  // the lamp
    EXPECT_LT(image->pixelColor(212, 204).blue(), 60);
    EXPECT_EQ(image->pixelColor(1, 1).alpha(), 0);                    // the rounded corner
    EXPECT_GT(countPixels(*image, {48, 48, 160, 96}, isAmber), 500);  // the trace
  }
}
