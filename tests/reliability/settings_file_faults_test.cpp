// The settings file where the disk will not take it: a folder that cannot be written, a folder
// where the file should be, a full disk. EXIT goes on without a message, and the settings of
// the last EXIT that could save them are what the next start reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/program_steps.h"
#include "core/settings_file.h"
#include "file_size_limit.h"
#include "support/fake_window_services.h"
#include "support/temp_folder.h"

namespace {

class SettingsFileFaults : public ::testing::Test {
 protected:
  // Startup as the program does it, with the settings file at `path`.
  std::unique_ptr<InstrumentState> start(const std::string& path) {
    auto state = std::make_unique<InstrumentState>();
    const StartupSteps steps{[] { return true; }, [] {}, [] {}};
    EXPECT_TRUE(runStartupSequence(*state, panel, steps, path));
    return state;
  }

  // EXIT with capture stopped: the settings are saved and the main window closes.
  void exitWith(InstrumentState& state, const std::string& path) {
    pressExitKey(state, panel, path, [] {});
  }

  TempFolder folder;
  FakeWindowServices panel;
};

TEST_F(SettingsFileFaults, AFolderThatCannotBeWrittenLeavesExitAndTheNextStartAsTheyWere) {
  // The folder's place is taken by a file: nothing can be created under it (root or not).
  writeFileBytes(folder.file("config"), "a file, not a folder");
  const std::string path = folder.file("config") + "/tavik/qx7150settings.ini";
  auto state = start(path);
  state->AveCount = 17;

  exitWith(*state, path);

  EXPECT_EQ(panel.closeMainWindowCount, 1);
  EXPECT_TRUE(panel.messages.empty());
  EXPECT_EQ(readFileBytes(folder.file("config")), "a file, not a folder");
  const auto next = start(path);  // still no settings file: a first start again
  EXPECT_EQ(next->AveCount, 30);
  EXPECT_EQ(next->LevelPkpk, 1);
}

TEST_F(SettingsFileFaults, AFolderWhereTheFileShouldBeIsLeftWhole) {
  const std::string path = folder.file("qx7150settings.ini");
  std::filesystem::create_directories(path);
  writeFileBytes(path + "/kept.txt", "kept");
  auto state = start(path);
  EXPECT_EQ(state->LevelPkpk, 1);  // nothing read from a folder
  state->AveCount = 17;

  exitWith(*state, path);

  EXPECT_EQ(panel.closeMainWindowCount, 1);
  EXPECT_TRUE(panel.messages.empty());
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(readFileBytes(path + "/kept.txt"), "kept");
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_NE(entry.path().extension(), ".new") << entry.path();  // nothing half-saved beside it
  }
}

TEST_F(SettingsFileFaults, ASaveOnAFullDiskKeepsTheSettingsOfTheLastExit) {
  const std::string path = folder.file("qx7150settings.ini");
  auto state = start(path);
  state->AveCount = 17;
  state->TrigLevel = 25;
  exitWith(*state, path);
  const std::string saved = readFileBytes(path);
  ASSERT_FALSE(saved.empty());

  state->AveCount = 99;
  state->TrigLevel = 75;
  {
    const FileSizeLimit fullDisk(16);  // room for a few records, not for twenty
    exitWith(*state, path);
  }

  EXPECT_EQ(panel.closeMainWindowCount, 2);
  EXPECT_TRUE(panel.messages.empty());
  EXPECT_EQ(readFileBytes(path), saved);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  const auto next = start(path);
  EXPECT_EQ(next->AveCount, 17);
  EXPECT_EQ(next->TrigLevel, 25);

  exitWith(*state, path);  // the disk has room again: the new settings are saved
  EXPECT_EQ(start(path)->AveCount, 99);
}

TEST_F(SettingsFileFaults, AddedSettingsTooLargeForTheDiskLeaveTheirLastFileAndTheTwentySaved) {
  const std::string path = folder.file("qx7150settings.ini");
  const std::string addedPath = folder.file("tavik-counter.conf");
  auto state = start(path);
  ASSERT_TRUE(state->Added.setEntry("note", "saved"));
  exitWith(*state, path);
  const std::string addedSaved = readFileBytes(addedPath);
  ASSERT_FALSE(addedSaved.empty());

  state->AveCount = 17;
  {
    const FileSizeLimit fullDisk(1000);  // room for the twenty, not for the added settings
    // The change is saved at once, and fails whole; so does the save at EXIT.
    ASSERT_TRUE(state->Added.setEntry("note", std::string(4000, 'n')));
    EXPECT_EQ(readFileBytes(addedPath), addedSaved);
    exitWith(*state, path);
  }

  EXPECT_EQ(panel.closeMainWindowCount, 2);
  EXPECT_TRUE(panel.messages.empty());
  EXPECT_EQ(readFileBytes(addedPath), addedSaved);
  EXPECT_FALSE(std::filesystem::exists(addedPath + ".new"));
  const auto next = start(path);
  EXPECT_EQ(next->AveCount, 17);
  EXPECT_EQ(next->Added.entries().at("note"), "saved");
}

}  // namespace
