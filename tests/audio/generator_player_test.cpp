// The generator's player on a fake output: what it opens, what the device hears, the fade at
// off before the device closes, device changes and failures.

#include "audio/generator_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/fake_audio_output.h"

namespace {

class RecordingObserver : public GeneratorPlayerObserver {
 public:
  void generatorChanged() override { ++changes; }
  void generatorFailed(std::string_view reason) override { failures.emplace_back(reason); }
  int changes = 0;
  std::vector<std::string> failures;
};

float peakOf(const std::vector<float>& samples) {
  float peak = 0;
  for (const float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

class GeneratorPlayerTest : public ::testing::Test {
 protected:
  GeneratorPlayerTest() {
    output.devices = {std::string("Speakers"), std::string("Line Out")};
    player.setObserver(&observer);
    GeneratorSettings settings;
    settings.levelDbfs = -6.0206;  // half of full scale
    EXPECT_EQ(player.change(settings), "");
  }

  bool turnOn() {
    std::string error;
    const bool on = player.turnOn(error);
    EXPECT_EQ(error.empty(), on) << error;
    return on;
  }

  FakeAudioOutput output;
  GeneratorPlayer player{output};
  RecordingObserver observer;
};

TEST_F(GeneratorPlayerTest, OnPlaysTheSignalOnTheChosenDeviceInStereo) {
  EXPECT_FALSE(player.on());
  EXPECT_FALSE(output.playing());
  player.setDevice(1);
  ASSERT_TRUE(turnOn());
  EXPECT_TRUE(player.on());
  EXPECT_EQ(output.openDevice, 1);
  EXPECT_EQ(output.openRate, GeneratorPlayer::kSampleRate);
  EXPECT_EQ(output.openChannels, 2);
  // After the 5 ms fade in, the sine peaks at half of full scale.
  output.pull(480);
  EXPECT_NEAR(peakOf(output.pull(480)), 0.5, 1e-3);
}

TEST_F(GeneratorPlayerTest, OffFadesToSilenceBeforeTheDeviceCloses) {
  ASSERT_TRUE(turnOn());
  output.pull(960);
  player.turnOff();
  EXPECT_FALSE(player.on());
  ASSERT_TRUE(output.closeLaterMs);
  EXPECT_GE(*output.closeLaterMs, 5);
  // The device plays on through the fade, then silence.
  EXPECT_GT(peakOf(output.pull(48)), 0.1);
  output.pull(480);
  EXPECT_EQ(peakOf(output.pull(480)), 0.0f);
  output.closeDue();
  EXPECT_FALSE(output.playing());
}

TEST_F(GeneratorPlayerTest, OnAgainWhileFadingOutPlaysOnWithoutReopening) {
  ASSERT_TRUE(turnOn());
  player.turnOff();
  ASSERT_TRUE(turnOn());
  EXPECT_EQ(output.opens, 1);
  EXPECT_FALSE(output.closeLaterMs);
  output.pull(960);
  EXPECT_NEAR(peakOf(output.pull(480)), 0.5, 1e-3);
}

TEST_F(GeneratorPlayerTest, ADeviceChangedWhileOnMovesThePlaying) {
  ASSERT_TRUE(turnOn());
  player.setDevice(1);
  EXPECT_TRUE(player.on());
  EXPECT_EQ(output.opens, 2);
  EXPECT_EQ(output.openDevice, 1);
  // Off, a device change only chooses.
  player.turnOff();
  player.setDevice(0);
  EXPECT_EQ(output.opens, 2);
  EXPECT_FALSE(output.playing());
}

TEST_F(GeneratorPlayerTest, TheFallbackRateWhereTheDeviceDoesNotTake48000) {
  output.refuseRate = GeneratorPlayer::kSampleRate;
  ASSERT_TRUE(turnOn());
  EXPECT_EQ(output.openRate, GeneratorPlayer::kFallbackSampleRate);
  EXPECT_EQ(player.sampleRate(), GeneratorPlayer::kFallbackSampleRate);
}

TEST_F(GeneratorPlayerTest, ADeviceThatDoesNotOpenOrIsNotThereLeavesItOffWithAReason) {
  output.refuse = true;
  std::string error;
  EXPECT_FALSE(player.turnOn(error));
  EXPECT_EQ(error, "output device 0 did not open");
  player.setDevice(7);
  output.refuse = false;
  EXPECT_FALSE(player.turnOn(error));
  EXPECT_EQ(error, "no output device 7 (there are 2)");
  EXPECT_FALSE(player.on());
  EXPECT_TRUE(observer.failures.empty());
}

TEST_F(GeneratorPlayerTest, AFailureTurnsItOffAndIsToldOnce) {
  ASSERT_TRUE(turnOn());
  output.fail("Wave output device was removed.");
  EXPECT_FALSE(player.on());
  EXPECT_FALSE(output.playing());
  output.fail("again");  // no listener any more
  ASSERT_EQ(observer.failures.size(), 1u);
  EXPECT_EQ(observer.failures[0], "Wave output device was removed.");
  // It turns on again once the device is back.
  EXPECT_TRUE(turnOn());
}

TEST_F(GeneratorPlayerTest, SettingsItCannotMakeAreRefusedAndChangeNothing) {
  GeneratorSettings settings = player.settings();
  settings.frequencyHz = 24000;  // half of 48000
  EXPECT_NE(player.change(settings), "");
  settings.frequencyHz = 1000;
  settings.levelDbfs = 0.5;
  EXPECT_NE(player.change(settings), "");
  EXPECT_EQ(player.settings().frequencyHz, 1000);
  EXPECT_NEAR(player.settings().levelDbfs, -6.0206, 1e-9);
}

// Volts rms at the output through the device's calibration: 0 dBFS reads 2 V.
TEST_F(GeneratorPlayerTest, LevelsInVoltsNeedACalibration) {
  EXPECT_FALSE(player.setUnit(LevelUnit::Volts));
  EXPECT_EQ(player.dbfsOf(-1), -1.0);  // in dBFS a level is its own
  player.setCalibration(2.0);
  ASSERT_TRUE(player.setUnit(LevelUnit::Volts));
  EXPECT_NEAR(*player.levelInUnit(), 1.0, 1e-4);
  EXPECT_NEAR(*player.dbfsOf(0.2), -20, 1e-9);
  EXPECT_FALSE(player.dbfsOf(0));
  EXPECT_FALSE(player.dbfsOf(-1));
  // Without the calibration the level is in dBFS again.
  player.setCalibration(std::nullopt);
  EXPECT_EQ(player.unit(), LevelUnit::Dbfs);
  player.setCalibration(-3);
  EXPECT_FALSE(player.calibration());
}

}  // namespace
