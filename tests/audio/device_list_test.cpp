/*
 * Tests the start-up check for input devices, the filling of the device list and the list-click
 * handler, using a fake input and panel. The fixture's panel passes every selection the code makes
 * to onDeviceListClick and counts it, so a test sees both that an entry was selected and that
 * DeviceId followed from it.
 */
#include "audio/device_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fake_audio_input.h"
#include "support/fake_window_services.h"

namespace {

class DeviceListTest : public ::testing::Test {
 protected:
  DeviceListTest() {
    panel.onListSelect = [this](int index) {
      ++selections;
      onDeviceListClick(*state, index);
    };
  }
  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;
  FakeAudioInput input;
  int selections = 0;
};

TEST_F(DeviceListTest, NoInputDeviceEndsTheProgramWithAMessage) {
  input.devices.clear();
  EXPECT_FALSE(InitDevices(input, panel));
  ASSERT_EQ(panel.messages.size(), 1u);
  EXPECT_EQ(panel.messages[0].text, "You have no audio input devices!");
  EXPECT_EQ(panel.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(panel.messages[0].caption, "Tavik_Counter");
  EXPECT_TRUE(panel.programEnded());
}

TEST_F(DeviceListTest, AnyInputDevicePassesTheCheckSilently) {
  EXPECT_TRUE(InitDevices(input, panel));
  EXPECT_TRUE(panel.messages.empty());
  EXPECT_FALSE(panel.programEnded());
}

TEST_F(DeviceListTest, TheListHoldsEveryDeviceInOrderWithDeviceIdSelected) {
  // A device without a name (nullopt) is listed as "(unnamed input device)", and the stale entry
  // is replaced.
  input.devices = {std::string("Line In"), std::nullopt, std::string("USB Microphone")};
  state->DeviceId = 2;
  panel.listEntries = {"stale entry"};

  fillDeviceList(input, *state, panel);

  EXPECT_EQ(panel.listEntries,
            (std::vector<std::string>{"Line In", "(unnamed input device)", "USB Microphone"}));
  EXPECT_EQ(panel.selectedListEntry, 2);
  // Selecting entry 2 goes through the click handler exactly once, which leaves DeviceId at 2.
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(state->DeviceId, 2);
}

TEST_F(DeviceListTest, ADeviceIdNamingNoDeviceSelectsNothingAndStays) {
  input.devices = {std::string("A"), std::string("B")};
  // The ids cover one beyond the list (5), exactly one past its last index (2) and a negative
  // value. None of them selects anything or changes DeviceId.
  for (int32_t id : {5, 2, -1}) {
    SCOPED_TRACE(id);
    state->DeviceId = id;
    fillDeviceList(input, *state, panel);
    EXPECT_EQ(panel.listEntries.size(), 2u);
    EXPECT_EQ(panel.selectedListEntry, -1);
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(state->DeviceId, id);
  }
}

TEST_F(DeviceListTest, NamesAreShownUpToTheirFirstNulAndAtMost32Characters) {
  const std::string exactly32 = "Microphone Array (Realtek Audio)";
  ASSERT_EQ(exactly32.size(), 32u);
  // 33 characters of two bytes each: a cut must not split one.
  std::string wide;
  // Each repetition adds one two-byte character, giving 66 bytes.
  for (int i = 0; i < 33; ++i) wide += "\xC3\xA9";
  // The names are: 32 characters, 35 characters cut to 32, text followed by an embedded NUL, the
  // wide name and an empty name.
  input.devices = {exactly32, exactly32 + "XYZ", std::string("Line\0garbage", 12), wide,
                   std::string()};

  fillDeviceList(input, *state, panel);

  ASSERT_EQ(panel.listEntries.size(), 5u);
  EXPECT_EQ(panel.listEntries[0], exactly32);
  EXPECT_EQ(panel.listEntries[1], exactly32);
  EXPECT_EQ(panel.listEntries[2], "Line");
  // 32 characters of two bytes each make 64 bytes, so the cut falls between two characters.
  EXPECT_EQ(panel.listEntries[3], wide.substr(0, 64));
  EXPECT_EQ(panel.listEntries[4], "");
}

TEST_F(DeviceListTest, ChoosingAnEntrySetsDeviceIdOnly) {
  state->DeviceId = 0;
  onDeviceListClick(*state, 3);
  EXPECT_EQ(state->DeviceId, 3);
  // A lost selection (-1) keeps the DeviceId already chosen.
  onDeviceListClick(*state, -1);  // the list lost its selection
  EXPECT_EQ(state->DeviceId, 3);
}

}  // namespace
