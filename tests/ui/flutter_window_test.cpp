#include "ui/flutter_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "core/frame_ring.h"
#include "meters/flutter_test_tone.h"
#include "ui/panel_menu.h"

namespace {

// The window on the ring the panel's high-resolution counter fills: nothing to read while it is
// empty, then a test tone +0.5 % fast, its speed varying +-0.1 % at 4 Hz, with its spectrum.
TEST(FlutterWindow, ShowsTheReadingsAndTheSpectrumOfTheRing) {
  FrameRing ring(11 * 48000);
  FlutterWindow window(ring);
  window.refresh();
  EXPECT_EQ(window.reading(FlutterWindow::WeightedPeak).text(), "----");
  EXPECT_EQ(window.status().text(), "no input");

  ring.setSampleRate(48000);
  ring.push(FmTone{.speedError = 0.005, .depth = 0.001}.frames());
  window.refresh();
  EXPECT_EQ(window.reading(FlutterWindow::WeightedPeak).text(), "±0.0997 %");
  EXPECT_EQ(window.reading(FlutterWindow::UnweightedPeak).text(), "±0.0997 %");
  EXPECT_EQ(window.reading(FlutterWindow::SpeedError).text(), "+0.500 %");
  EXPECT_EQ(window.reading(FlutterWindow::MeanFrequency).text(), "3165.750 Hz");
  const FlutterSpectrum& s = window.plot().spectrum();
  ASSERT_FALSE(s.peakPercent.empty());
  const auto peak = std::max_element(s.peakPercent.begin(), s.peakPercent.end());
  EXPECT_NEAR(s.firstHertz + s.binHz * static_cast<double>(peak - s.peakPercent.begin()), 4,
              s.binHz);
  // Another test tone: the ring's frames are read again against it, 5.525 % off 3 kHz.
  window.toneBox().setValue(3000);
  window.refresh();
  EXPECT_EQ(window.reading(FlutterWindow::SpeedError).text(), "+5.525 %");
  // And one the tone is far from.
  window.toneBox().setValue(4000);
  window.refresh();
  EXPECT_EQ(window.reading(FlutterWindow::WeightedPeak).text(), "----");
  EXPECT_EQ(window.status().text(), "the tone is far from the test tone");
}

TEST(FlutterWindow, MenuEntryOpensOneWindowThatClosesWithThePanel) {
  QWidget panel;
  panel.show();
  PanelMenu menu(&panel);
  FrameRing ring(1000);
  FlutterWindowOpener opener(ring);
  addFlutterMenuEntry(menu, opener);
  opener.closeWithPanel(panel);
  ASSERT_EQ(menu.menu()->actions().size(), 1);
  EXPECT_EQ(menu.menu()->actions()[0]->text(), "Flutter…");
  menu.menu()->actions()[0]->trigger();
  FlutterWindow* first = opener.window();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  menu.menu()->actions()[0]->trigger();
  EXPECT_EQ(opener.window(), first);
  panel.close();
  QApplication::processEvents();
  EXPECT_TRUE(opener.window() == nullptr || !opener.window()->isVisible());
}

}  // namespace

namespace {

// The README's picture: a cassette deck's test tone, 0.3 % fast, its speed varying 0.06 % at
// 4 Hz (a pinch roller) and 0.03 % at 33 Hz (the capstan). With TAVIK_ANALYSIS_SCREENSHOTS set
// to a folder (scripts/analysis-screenshots) the picture is written there.
TEST(FlutterWindow, AsTheReadmeShowsIt) {
  const double rate = 48000;
  FrameRing ring(11 * 48000);
  ring.setSampleRate(48000);
  std::vector<float> frames(static_cast<std::size_t>(9 * rate));
  const double mean = 3150 * 1.003;
  const double twoPi = 2 * std::numbers::pi;
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const double t = static_cast<double>(n) / rate;
    double cycles = mean * t;
    for (const auto& [depth, hertz] : {std::pair{0.0006, 4.0}, std::pair{0.0003, 33.0}}) {
      cycles += mean * depth * (1 - std::cos(twoPi * hertz * t)) / (twoPi * hertz);
    }
    frames[n] = static_cast<float>(0.5 * std::sin(twoPi * (cycles - std::floor(cycles))));
  }
  ring.push(frames);
  FlutterWindow window(ring);
  window.resize(520, 560);
  window.refresh();
  EXPECT_EQ(window.reading(FlutterWindow::SpeedError).text(), "+0.300 %");
  const QByteArray folder = qgetenv("TAVIK_ANALYSIS_SCREENSHOTS");
  if (folder.isEmpty()) return;
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(window.grab().save(QString::fromUtf8(folder) + "/flutter-window.png"));
}

}  // namespace
