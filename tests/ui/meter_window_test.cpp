#include "ui/meter_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "audio/high_resolution_counter.h"
#include "audio/two_channel_tap.h"

namespace {

// Both channels at 48 kHz: the left at 0.4, the right at `rightShare` of it and `degrees` ahead.
class MeterWindowTest : public ::testing::Test {
 protected:
  void deliver(double rightShare, double degrees) {
    tap.deliveryStarted(48000);
    std::vector<float> frames(2 * 48000);
    for (int n = 0; n < 48000; ++n) {
      const double phase = 2 * std::numbers::pi * std::fmod(1000.0 * n / 48000, 1.0);
      frames[2 * n] = static_cast<float>(0.4 * std::cos(phase));
      frames[2 * n + 1] =
          static_cast<float>(0.4 * rightShare * std::cos(phase + degrees * std::numbers::pi / 180));
    }
    tap.framesDelivered(0, frames);
    ++readings.completed;
  }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  HighResolutionCounter counter;
  TwoChannelTap tap{counter.frameListener(), kMeterRingSeconds};
  RemoteMeters meters{tap.left(), tap.right(), counter.ring()};
  ReadingCount readings;
  MeterWindows windows{meters, readings, *state};
};

TEST_F(MeterWindowTest, GainAndPhaseShowTheNewestCycleWithTheirUncertainty) {
  deliver(0.5, 30);
  MeterWindow* window = windows.open(MeterWindow::Kind::GainPhase);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(windows.open(MeterWindow::Kind::GainPhase), window);  // one at a time
  window->refresh();
  EXPECT_TRUE(window->shownText().contains(QStringLiteral("Gain   -6.0206")))
      << window->shownText().toStdString();
  EXPECT_TRUE(window->shownText().contains(QStringLiteral("Phase  30.0000")))
      << window->shownText().toStdString();
  // Both channels the same: said so, no figures.
  deliver(1, 0);
  window->refresh();
  EXPECT_TRUE(window->shownText().startsWith(QStringLiteral("No reading: both channels")))
      << window->shownText().toStdString();
}

TEST_F(MeterWindowTest, IntermodulationSaysWhichToneIsMissing) {
  deliver(0.5, 30);
  MeterWindow* window = windows.open(MeterWindow::Kind::Intermodulation);
  window->setStandard(ImdStandard::Ccif);
  window->refresh();
  EXPECT_TRUE(window->shownText().startsWith(QStringLiteral("No reading: no lower tone")))
      << window->shownText().toStdString();
}

}  // namespace
