#include "core/added_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

constexpr AddedBool kHighResolution{"high_resolution", false};
constexpr AddedInt kPort{"remote.port", 5025, 1, 65535};
constexpr AddedReal kPpm{"timebase_ppm", 0.0, -1000.0, 1000.0};
constexpr AddedText kAddress{"remote.address", "127.0.0.1"};

// A settings store holding one stored text under `name`.
AddedSettings holding(std::string_view name, std::string_view text) {
  AddedSettings settings;
  EXPECT_TRUE(settings.setEntry(name, text)) << name << "=" << text;
  return settings;
}

TEST(AddedSettings, ReadsEachKindOrItsFallback) {
  const struct {
    std::string_view text;
    bool value;
  } bools[] = {{"true", true},   {"on", true},   {"1", true},      {" true ", true},
               {"false", false}, {"off", false}, {"0", false},     {"yes", false},
               {"TRUE", false},  {"", false},    {"truex", false}, {"2", false}};
  for (const auto& c : bools) {
    EXPECT_EQ(holding(kHighResolution.name, c.text).get(kHighResolution), c.value) << c.text;
  }

  const struct {
    std::string_view text;
    int value;
  } ints[] = {
      {"5026", 5026},        {" 80 ", 80},  {"1", 1},        {"65535", 65535}, {"0", 5025},
      {"65536", 5025},       {"-1", 5025},  {"50.5", 5025},  {"5e3", 5025},    {"0x50", 5025},
      {"99999999999", 5025}, {"+80", 5025}, {"80 80", 5025}, {"", 5025},       {"port", 5025}};
  for (const auto& c : ints) {
    EXPECT_EQ(holding(kPort.name, c.text).get(kPort), c.value) << c.text;
  }

  const struct {
    std::string_view text;
    double value;
  } reals[] = {{"12.5", 12.5},   {"-1000", -1000}, {"1e3", 1000}, {"0.1", 0.1}, {"-0", 0.0},
               {"1000.0001", 0}, {"-1e4", 0},      {"inf", 0},    {"nan", 0},   {"1e400", 0},
               {"1,5", 0},       {"12.5 ppm", 0},  {"", 0}};
  for (const auto& c : reals) {
    EXPECT_EQ(holding(kPpm.name, c.text).get(kPpm), c.value) << c.text;
  }

  EXPECT_EQ(holding(kAddress.name, " ::1 = x ").get(kAddress), " ::1 = x ");
  const AddedSettings none;
  EXPECT_FALSE(none.get(kHighResolution));
  EXPECT_EQ(none.get(kPort), 5025);
  EXPECT_EQ(none.get(kPpm), 0.0);
  EXPECT_EQ(none.get(kAddress), "127.0.0.1");
}

TEST(AddedSettings, WhatIsSetReadsBackExactly) {
  AddedSettings settings;
  for (const double ppm : {0.1, -1000.0, 1000.0, 1e-300, 49.999999999999993, -0.0}) {
    ASSERT_TRUE(settings.set(kPpm, ppm)) << ppm;
    EXPECT_EQ(settings.get(kPpm), ppm);
  }
  for (const int port : {1, 5025, 65535}) {
    ASSERT_TRUE(settings.set(kPort, port));
    EXPECT_EQ(settings.get(kPort), port);
  }
  ASSERT_TRUE(settings.set(kHighResolution, true));
  EXPECT_TRUE(settings.get(kHighResolution));
  const AddedText device{"timebase_ppm.Ünïcode Mic 2 (USB)", ""};
  ASSERT_TRUE(settings.set(device, "a=b, \"c\" ü"));
  EXPECT_EQ(settings.get(device), "a=b, \"c\" ü");

  settings.remove(kPort.name);
  EXPECT_EQ(settings.get(kPort), 5025);
  EXPECT_EQ(settings.entries().count(std::string(kPort.name)), 0u);
}

TEST(AddedSettings, RefusesWhatCannotBeKeptAndKeepsTheOldValue) {
  AddedSettings settings;
  ASSERT_TRUE(settings.set(kPort, 5026));
  ASSERT_TRUE(settings.set(kPpm, 12.5));
  EXPECT_FALSE(settings.set(kPort, 0));
  EXPECT_FALSE(settings.set(kPort, 65536));
  EXPECT_FALSE(settings.set(kPpm, 1000.5));
  EXPECT_FALSE(settings.set(kPpm, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(settings.set(kPpm, std::numeric_limits<double>::infinity()));
  EXPECT_EQ(settings.get(kPort), 5026);
  EXPECT_EQ(settings.get(kPpm), 12.5);

  const std::string badNames[] = {"",
                                  "a=b",
                                  " a",
                                  "a\t",
                                  "#a",
                                  "a\nb",
                                  "a\rb",
                                  std::string("a\0b", 3),
                                  "\xff",
                                  "\xc3",
                                  "\xc0\xaf",
                                  "\xed\xa0\x80",
                                  "a\x7f",
                                  "\xc2\x85",
                                  std::string(kAddedNameLimit + 1, 'n')};
  for (const std::string& name : badNames) {
    EXPECT_FALSE(settings.setEntry(name, "1")) << name;
  }
  const std::string badValues[] = {"line\nend", "cr\r", std::string("\0", 1), "\x80",
                                   std::string(kAddedValueLimit + 1, 'v')};
  for (const std::string& value : badValues) {
    EXPECT_FALSE(settings.set(kAddress, value)) << value;
  }
  EXPECT_EQ(settings.entries().size(), 2u);
  EXPECT_TRUE(settings.set(kAddress, std::string(kAddedValueLimit, 'v')));
}

TEST(AddedSettings, HoldsABoundedNumberOfSettings) {
  AddedSettings settings;
  for (std::size_t i = 0; i < kAddedEntryLimit; ++i) {
    ASSERT_TRUE(settings.setEntry("s" + std::to_string(i), "1"));
  }
  EXPECT_FALSE(settings.set(kHighResolution, true));  // a new name: no room
  EXPECT_TRUE(settings.setEntry("s7", "changed"));    // a name held: changed in place
  EXPECT_EQ(settings.entries().size(), kAddedEntryLimit);
  EXPECT_EQ(settings.entries().at("s7"), "changed");
}

}  // namespace
