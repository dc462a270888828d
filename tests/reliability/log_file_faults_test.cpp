// The data log where the disk fails it: a full disk, the log's folder or file removed while it
// runs, its folder moved. Nothing written before is lost, and the operator is told, with the
// file's name, when the log can go on no longer.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "datalog/data_log.h"
#include "file_size_limit.h"
#include "support/fake_window_services.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kHeader = "Frequency, Level, Time\r\n";
constexpr const char* kLine = "1001.3, 682.0, 12:00:00 a\r\n";

class LogFileFaults : public ::testing::Test {
 protected:
  // START LOG with the entry "0" (a line every cycle) into `path`.
  void startLog(const std::string& path) {
    panel.inputAnswers.push_back("0");
    panel.saveAnswers.push_back({path, 0, ""});
    pressStartLogKey(*state, panel);
    ASSERT_NE(state->LogFile, nullptr);
  }

  // Measurement cycles, each ending in its log line.
  void cycles(int count) {
    state->FreqText.assign("1001.3");
    state->LevelText.assign("682.0");
    for (int i = 0; i < count; ++i) writeLogLineIfDue(*state, panel);
  }

  void expectEndedWithOneMessage(const std::string& text) {
    EXPECT_EQ(state->LogOn, 0);
    EXPECT_EQ(state->LogFile, nullptr);
    EXPECT_FALSE(panel.isVisible(PanelElement::Label3));
    ASSERT_EQ(panel.messages.size(), 1u);
    EXPECT_EQ(panel.messages[0].text, text);
    EXPECT_EQ(panel.messages[0].icon, MessageIcon::Warning);
  }

  void TearDown() override { closeLogFile(*state); }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;
  TempFolder folder;
};

TEST_F(LogFileFaults, AFullDiskEndsTheLogWithTheLinesBeforeItWhole) {
  const std::string path = folder.file("log.txt");
  startLog(path);
  cycles(2);
  const std::string before = std::string(kHeader) + kLine + kLine;
  ASSERT_EQ(readFileBytes(path), before);
  {
    const FileSizeLimit fullDisk(before.size() + 10);  // part of one more line fits
    cycles(3);
  }
  expectEndedWithOneMessage("The data log " + path +
                            " could not be written: File too large. Logging has ended.");
  EXPECT_EQ(readFileBytes(path).substr(0, before.size()), before);
  cycles(2);
  EXPECT_EQ(panel.messages.size(), 1u);
}

TEST_F(LogFileFaults, ALogWhoseFolderOrFileIsRemovedEndsWithAMessage) {
  for (const bool wholeFolder : {true, false}) {
    SCOPED_TRACE(wholeFolder ? "folder removed" : "file removed");
    panel.messages.clear();
    const std::filesystem::path logFolder = folder.path() / "logs";
    std::filesystem::create_directories(logFolder);
    const std::string path = (logFolder / "log.txt").string();
    startLog(path);
    cycles(2);

    if (wholeFolder) {
      std::filesystem::remove_all(logFolder);
    } else {
      std::filesystem::remove(path);
    }
    cycles(3);  // the lines would go to a file no one can read

    expectEndedWithOneMessage("The data log " + path +
                              " could not be written: No such file or directory. "
                              "Logging has ended.");
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing is made again behind the operator

    std::filesystem::create_directories(logFolder);  // a new log starts as ever
    startLog(path);
    cycles(1);
    EXPECT_EQ(readFileBytes(path), std::string(kHeader) + kLine);
    pressEndLogKey(*state, panel);
    EXPECT_EQ(panel.messages.size(), 1u);
  }
}

TEST_F(LogFileFaults, ALogWhoseFolderIsMovedGoesOnIntoItsFile) {
  std::filesystem::create_directories(folder.path() / "logs");
  const std::string path = folder.file("logs/log.txt");
  startLog(path);
  cycles(1);
  std::filesystem::rename(folder.path() / "logs", folder.path() / "moved");
  cycles(2);
  EXPECT_EQ(state->LogOn, 1);
  EXPECT_TRUE(panel.messages.empty());
  pressEndLogKey(*state, panel);
  EXPECT_EQ(readFileBytes(folder.file("moved/log.txt")),
            std::string(kHeader) + kLine + kLine + kLine);
}

}  // namespace
