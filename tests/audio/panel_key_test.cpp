// The one dispatch of the panel's keys: what each kind of key does beyond its own step, and the
// table that the panel, the faceplate picture and every other caller find the keys in.

#include "audio/panel_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/panel_key_table.h"
#include "support/fake_window_services.h"
#include "support/recording_capture.h"
#include "support/temp_folder.h"

namespace {

using Calls = std::vector<std::string>;

class PanelKeys : public ::testing::Test {
 protected:
  void press(PanelKey key) { pressPanelKey(key, *state, panel, &capture); }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;
  RecordingCapture capture{*state};
};

TEST_F(PanelKeys, CountingModeKeysSetTheirModeAndRestartCaptureInIt) {
  const struct {
    PanelKey key;
    const char* caption;
    int16_t traditional, lowFrequency;
  } cases[] = {{PanelKey::Traditional, "Traditional", 1, 0},
               {PanelKey::Lf, "Low Freq.", 0, 1},
               {PanelKey::Fft, "FFT", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    capture.calls.clear();
    int captureCallsAtYield = -1;
    panel.onEveryYield = [&](int) { captureCallsAtYield = static_cast<int>(capture.calls.size()); };
    press(c.key);
    EXPECT_EQ(panel.shown(PanelElement::Label5), c.caption);
    EXPECT_EQ(state->TraditionalMode, c.traditional);
    EXPECT_EQ(state->LowFreqMode, c.lowFrequency);
    EXPECT_EQ(capture.calls, (Calls{"stop", "start"}));
    EXPECT_EQ(captureCallsAtYield, 1);  // pending events are handled between stop and start
  }
}

TEST_F(PanelKeys, ModeKeyThatEndsTheProgramAtItsYieldStartsNothing) {
  panel.atYield[1] = [&] { panel.endProgram(); };
  press(PanelKey::Lf);
  EXPECT_EQ(capture.calls, (Calls{"stop"}));
}

TEST_F(PanelKeys, WithoutCaptureTheModeKeysOnlySetTheirMode) {
  pressPanelKey(PanelKey::Traditional, *state, panel, nullptr);
  pressPanelKey(PanelKey::Start, *state, panel, nullptr);
  EXPECT_EQ(state->TraditionalMode, 1);
  EXPECT_EQ(state->WaveInHandle, 0);
  EXPECT_EQ(panel.yieldCount, 0);
}

TEST_F(PanelKeys, StartAndStopStartAndStopCapture) {
  press(PanelKey::Start);
  press(PanelKey::Stop);
  EXPECT_EQ(capture.calls, (Calls{"start", "stop"}));
}

TEST_F(PanelKeys, HelpAsksForTheHelpWindow) {
  press(PanelKey::Help);
  EXPECT_EQ(panel.helpWindowOpens, 1);
  EXPECT_TRUE(capture.calls.empty());
}

TEST_F(PanelKeys, ExitSavesToTheRecordsSettingsFileAndEndsWhileCapturing) {
  TempFolder folder;
  const std::string path = folder.file("qx7150settings.ini");
  ASSERT_TRUE(state->SettingsPath.assign(path));
  press(PanelKey::Start);
  press(PanelKey::Exit);
  EXPECT_FALSE(readFileBytes(path).empty());
  EXPECT_EQ(capture.calls, (Calls{"start", "stop"}));
  EXPECT_TRUE(panel.programEnded());
  EXPECT_EQ(panel.closeMainWindowCount, 0);
}

TEST_F(PanelKeys, ExitWithNoSettingsFileClosesTheWindowAndWritesNothing) {
  // The working folder is where a save to an empty path would leave its file.
  TempFolder folder;
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  press(PanelKey::Exit);
  std::filesystem::current_path(workingFolder);
  EXPECT_EQ(panel.closeMainWindowCount, 1);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(PanelKeys, AfterTheProgramEndedNoKeyActs) {
  panel.endProgram();
  for (const PanelKeyRow& row : kPanelKeyTable) press(row.key);
  EXPECT_TRUE(capture.calls.empty());
  EXPECT_TRUE(panel.texts.empty());
  EXPECT_EQ(panel.helpWindowOpens, 0);
  EXPECT_EQ(panel.closeMainWindowCount, 0);
}

TEST(PanelKeyTable, EveryKeyHasOneRowFoundByItsKeyAndByItsControlName) {
  std::set<std::string_view> names;
  for (const PanelKeyRow& row : kPanelKeyTable) {
    EXPECT_TRUE(names.insert(row.controlName).second) << row.controlName;
    EXPECT_EQ(&panelKeyRow(row.key), &row);
    EXPECT_EQ(panelKeyRowNamed(row.controlName), &row);
  }
  EXPECT_EQ(panelKeyRow(PanelKey::AveFr).controlName, "Label25");
  EXPECT_EQ(panelKeyRowNamed("Label35"), nullptr);  // the drag strip is no key
  EXPECT_EQ(panelKeyRowNamed(""), nullptr);
}

}  // namespace
