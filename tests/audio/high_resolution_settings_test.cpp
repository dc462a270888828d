#include "audio/high_resolution_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HighResolutionSettings, OnAndGateGoBothWays) {
  struct Case {
    const char* on;
    const char* gate;
    bool wantOn;
    double wantGate;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, 1},  // no file: off, 1 s
      {"1", "0.1", true, 0.1},      {"1", "10", true, 10},
      {"0", "1", false, 1},         {"1", "0.5", true, 1},  // not a gate of the menu
      {"1", "100", true, 1},        {"yes", "x", false, 1},
  };
  for (const Case& c : cases) {
    AddedSettings settings;
    if (c.on != nullptr) settings.setEntry(kHighResolutionOn.name, c.on);
    if (c.gate != nullptr) settings.setEntry(kHighResolutionGate.name, c.gate);
    HighResolutionCounter counter;
    applyHighResolutionSettings(settings, counter);
    EXPECT_EQ(counter.on(), c.wantOn) << (c.on ? c.on : "none");
    EXPECT_EQ(counter.gateSeconds(), c.wantGate) << (c.gate ? c.gate : "none");

    AddedSettings kept;
    keepHighResolutionSettings(kept, counter);
    HighResolutionCounter again;
    applyHighResolutionSettings(kept, again);
    EXPECT_EQ(again.on(), counter.on());
    EXPECT_EQ(again.gateSeconds(), counter.gateSeconds());
  }
}

TEST(HighResolutionSettings, EachDeviceKeepsItsOwnClockError) {
  AddedSettings settings;
  ASSERT_TRUE(keepClockError(settings, "USB Mic", 12.25));
  ASSERT_TRUE(keepClockError(settings, " Line=In\t2 ", -999.5));
  EXPECT_FALSE(keepClockError(settings, "USB Mic", 1000.5));
  EXPECT_EQ(keptClockError(settings, "USB Mic"), 12.25);
  EXPECT_EQ(keptClockError(settings, " Line=In\t2 "), -999.5);
  EXPECT_EQ(keptClockError(settings, "Other"), 0);
  EXPECT_EQ(clockErrorSettingName(" Line=In\t2 "), "timebase_ppm.Line_In_2");
  forgetClockError(settings, "USB Mic");
  EXPECT_EQ(keptClockError(settings, "USB Mic"), 0);
  EXPECT_EQ(keptClockError(settings, " Line=In\t2 "), -999.5);
}

}  // namespace
