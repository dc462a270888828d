#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "disk_sync_probe.h"
#include "log_folder.h"

namespace {

class LogFile : public DataLogTest {};

constexpr const char* kHeader = "Frequency, Level, Time\r\n";

int openFileCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

void expectLogEnded(const InstrumentState& state, const FakeWindowServices& panel) {
  EXPECT_EQ(state.LogOn, 0);
  EXPECT_EQ(state.LogFile, nullptr);
  EXPECT_FALSE(panel.isVisible(PanelElement::Label3));
}

TEST_F(LogFile, HoldsExactlyTheHeaderAndTheLinesAlsoOverAnOlderLongerFile) {
  const std::string path = pathOf("log.txt");
  std::ofstream(path, std::ios::binary) << std::string(500, 'x');

  startLog("1", path);
  EXPECT_EQ(bytesOf(path), kHeader);  // on the disk before the first line
  EXPECT_TRUE(panel.isVisible(PanelElement::Label3));
  EXPECT_EQ(state->LogOn, 1);

  panel.clock = {15, 7, 9};
  cycle("1001.3", ".52");
  cycle("1001.4", ".53");  // same second: no second line
  logTimerTick(*state);
  panel.clock = {0, 0, 5};
  cycle("-20.", "");
  const std::string lines = "1001.3, .52, 3:07:09 p\r\n-20., , 12:00:05 a\r\n";
  EXPECT_EQ(bytesOf(path), kHeader + lines);  // every line on the disk as it is written

  pressEndLogKey(*state, panel);
  expectLogEnded(*state, panel);
  EXPECT_EQ(state->LogFileName.view(), path);
  for (int second = 0; second < 3; ++second) {
    logTimerTick(*state);
    cycle("5", "5");
  }
  EXPECT_EQ(bytesOf(path), kHeader + lines);
  EXPECT_TRUE(panel.messages.empty());
}

TEST_F(LogFile, CancelInTheSaveDialogEndsTheLog) {
  startLog("1", "");
  expectLogEnded(*state, panel);
  ASSERT_EQ(panel.dialogFilters.size(), 1u);
  EXPECT_EQ(panel.dialogFilters[0], "Data Log Files|*.txt;");
  EXPECT_TRUE(panel.messages.empty());
  cycle("1", "1");
  EXPECT_EQ(state->LogTickCount, 0);  // no line was counted
}

TEST_F(LogFile, DialogErrorsAreShownAndTheKeysGoOnWithWhatTheDialogReturned) {
  const std::string path = pathOf("log.txt");
  panel.inputAnswers.push_back("1");
  panel.saveAnswers.push_back({"", 32755, "The dialog could not start."});
  pressStartLogKey(*state, panel);
  expectLogEnded(*state, panel);

  panel.inputAnswers.push_back("1");
  panel.saveAnswers.push_back({path, 12, "Buffer too small."});
  pressStartLogKey(*state, panel);
  EXPECT_EQ(state->LogOn, 1);
  EXPECT_EQ(bytesOf(path), kHeader);

  panel.openAnswers.push_back({path, 7, "Out of memory."});
  pressRecallKey(*state, panel);
  EXPECT_EQ(panel.openedFiles, std::vector<std::string>{path});

  ASSERT_EQ(panel.messages.size(), 3u);
  EXPECT_EQ(panel.messages[0].text, "Error 32755 selecting file.\r\nThe dialog could not start.");
  EXPECT_EQ(panel.messages[1].text, "Error 12 selecting file.\r\nBuffer too small.");
  EXPECT_EQ(panel.messages[2].text, "Error 7 selecting file.\r\nOut of memory.");
  for (const auto& message : panel.messages) {
    EXPECT_EQ(message.icon, MessageIcon::None);
    EXPECT_EQ(message.caption, "Tavik_Counter");
  }
}

TEST_F(LogFile, RecallOpensItsOwnFileAndTheLogGoesOn) {
  const std::string path = pathOf("log.txt");
  const std::string older = pathOf("older.txt");
  std::ofstream(older) << "Frequency, Level, Time\r\n";
  startLog("1", path);
  cycle("1", "1");

  panel.openAnswers.push_back({older, 0, ""});
  pressRecallKey(*state, panel);
  EXPECT_EQ(panel.openedFiles, std::vector<std::string>{older});
  EXPECT_EQ(state->RecallFileName.view(), older);
  logTimerTick(*state);
  cycle("2", "2");

  pressRecallKey(*state, panel);  // Cancel: nothing opens, the log goes on
  EXPECT_EQ(panel.openedFiles.size(), 1u);
  EXPECT_TRUE(panel.isVisible(PanelElement::Label3));
  logTimerTick(*state);
  cycle("3", "3");

  EXPECT_EQ(state->LogFileName.view(), path);
  EXPECT_EQ(state->LogOn, 1);
  EXPECT_EQ(bytesOf(path), std::string(kHeader) + "1, 1, 12:00:00 a\r\n2, 2, 12:00:00 a\r\n" +
                               "3, 3, 12:00:00 a\r\n");
  EXPECT_EQ(panel.dialogFilters,
            (std::vector<std::string>{"Data Log Files|*.txt;", "Data Log Files|*.txt;",
                                      "Data Log Files|*.txt;"}));

  pressEndLogKey(*state, panel);
  panel.openAnswers.push_back({path, 0, ""});
  pressRecallKey(*state, panel);  // the ended log opens with every line
  EXPECT_EQ(panel.openedFiles.back(), path);
}

TEST_F(LogFile, StartLogWhileLoggingClosesTheFirstFileComplete) {
  const std::string first = pathOf("first.txt");
  const std::string second = pathOf("second.txt");
  const int filesBefore = openFileCount();

  startLog("1", first);
  cycle("1", "1");
  logTimerTick(*state);
  cycle("2", "2");
  EXPECT_EQ(openFileCount(), filesBefore + 1);

  startLog("1", second);
  EXPECT_EQ(openFileCount(), filesBefore + 1);  // the first file is closed
  EXPECT_EQ(bytesOf(first), std::string(kHeader) + "1, 1, 12:00:00 a\r\n2, 2, 12:00:00 a\r\n");
  cycle("3", "3");
  EXPECT_EQ(bytesOf(second), std::string(kHeader) + "3, 3, 12:00:00 a\r\n");
  EXPECT_EQ(bytesOf(first), std::string(kHeader) + "1, 1, 12:00:00 a\r\n2, 2, 12:00:00 a\r\n");

  pressEndLogKey(*state, panel);
  EXPECT_EQ(openFileCount(), filesBefore);
}

TEST_F(LogFile, ALineThatCannotBeWrittenEndsTheLogWithOneMessage) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::string path = pathOf("log.txt");
  startLog("1", path);
  cycle("1", "1");

  // The disk fills up: the log's file now refuses every byte.
  std::fclose(state->LogFile);
  state->LogFile = std::fopen("/dev/full", "wb");
  ASSERT_NE(state->LogFile, nullptr);
  for (int second = 0; second < 3; ++second) {
    logTimerTick(*state);
    cycle("2", "2");
  }

  expectLogEnded(*state, panel);
  ASSERT_EQ(panel.messages.size(), 1u);
  EXPECT_EQ(panel.messages[0].text, "The data log " + path +
                                        " could not be written: No space left on device. "
                                        "Logging has ended.");
  EXPECT_EQ(panel.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(bytesOf(path), std::string(kHeader) + "1, 1, 12:00:00 a\r\n");
}

TEST_F(LogFile, AFileThatCannotBeLoggedToIsNamedAndTheLogEnded) {
  const std::string tooLong = pathOf(std::string(kPathTextCapacity, 'n'));
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"/dev/full",
       "The data log /dev/full could not be written: No space left on device. Logging has ended."},
      {pathOf("missing/log.txt"), "The data log " + pathOf("missing/log.txt") +
                                      " could not be opened: No such file or directory. "
                                      "Logging has ended."},
      {tooLong,
       "The data log could not be started: the chosen file name is longer than 4095 characters."},
  };
  for (const auto& c : cases) {
    if (c.path == "/dev/full" && !std::filesystem::exists(c.path)) continue;
    panel.messages.clear();
    state->LogFileName.assign("earlier.txt");
    startLog("1", c.path);
    expectLogEnded(*state, panel);
    ASSERT_EQ(panel.messages.size(), 1u) << c.path;
    EXPECT_EQ(panel.messages[0].text, c.message);
    EXPECT_EQ(panel.messages[0].icon, MessageIcon::Warning);
    if (c.path == tooLong) {
      EXPECT_EQ(state->LogFileName.view(), "earlier.txt");
    }
  }
}

// Each line, the header first, is flushed and then synchronised to the disk before the cycle
// goes on: the file already holds the line when its sync is asked for.
TEST_F(LogFile, EveryLineIsSynchronisedToTheDiskAsItIsWritten) {
  disk_sync_probe::reset();
  const std::string path = pathOf("log.txt");
  startLog("1", path);
  ASSERT_NE(state->LogFile, nullptr);
  const int descriptor = fileno(state->LogFile);
  cycle("1001.3", "707.1");
  logTimerTick(*state);
  cycle("999.8", "12.5");

  const std::string header(kHeader);
  const std::string line1 = "1001.3, 707.1, 12:00:00 a\r\n";
  const std::string line2 = "999.8, 12.5, 12:00:00 a\r\n";
  EXPECT_EQ(bytesOf(path), header + line1 + line2);
  const auto& calls = disk_sync_probe::calls();
  ASSERT_EQ(calls.size(), 3u);
  const off_t sizes[] = {static_cast<off_t>(header.size()),
                         static_cast<off_t>(header.size() + line1.size()),
                         static_cast<off_t>(header.size() + line1.size() + line2.size())};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].descriptor, descriptor) << i;
    EXPECT_EQ(calls[i].fileSize, sizes[i]) << i;
  }
  EXPECT_TRUE(panel.messages.empty());
}

// A sync the disk refuses ends the log as a failed write does, naming the file and the reason;
// a file that cannot be synchronised at all (a device) is logged to as before.
TEST_F(LogFile, ASyncThatFailsEndsTheLogAndADeviceNeedsNone) {
  disk_sync_probe::reset();
  const std::string path = pathOf("log.txt");
  startLog("1", path);
  cycle("1", "1");
  disk_sync_probe::failWith(EIO);
  logTimerTick(*state);
  cycle("2", "2");
  disk_sync_probe::reset();

  expectLogEnded(*state, panel);
  ASSERT_EQ(panel.messages.size(), 1u);
  EXPECT_EQ(
      panel.messages[0].text,
      "The data log " + path + " could not be written: Input/output error. Logging has ended.");

  panel.messages.clear();
  startLog("1", "/dev/null");
  cycle("3", "3");
  EXPECT_EQ(state->LogOn, 1);
  EXPECT_NE(state->LogFile, nullptr);
  EXPECT_TRUE(panel.messages.empty());
  EXPECT_EQ(disk_sync_probe::calls().size(), 2u);
}

TEST(LogTimerTick, CountsToOneHundredThousandThenFromZero) {
  const struct {
    int32_t before, after;
  } cases[] = {
      {0, 1}, {99999, 100000}, {100000, 0}, {std::numeric_limits<int32_t>::max(), 0}, {-5, -4}};
  auto state = std::make_unique<InstrumentState>();
  for (const auto& c : cases) {
    state->LogTickCount = c.before;
    logTimerTick(*state);
    EXPECT_EQ(state->LogTickCount, c.after) << c.before;
  }
}

TEST_F(LogFile, TheCountFromZeroAgainIsDueSoALineComesEarly) {
  const std::string path = pathOf("log.txt");
  startLog("2", path);  // a line every 2 s
  state->LogTickCount = 99999;
  panel.clock = {8, 0, 0};
  cycle("1", "1");
  logTimerTick(*state);  // 100001 is past the end: 0, due again after one second
  panel.clock = {8, 0, 1};
  cycle("2", "2");
  EXPECT_EQ(bytesOf(path), std::string(kHeader) + "1, 1, 8:00:00 a\r\n2, 2, 8:00:01 a\r\n");
}

}  // namespace
