#include <string>
#include <vector>

#include "log_folder.h"

namespace {

class LogInterval : public DataLogTest {};

// The prompt's entry as the interval of the log, from a known previous interval. The file
// dialog is cancelled: the interval is settled before it.
TEST_F(LogInterval, EntryGivesTheIntervalOrKeepsThePreviousOne) {
  const struct {
    const char* entry;  // nullptr: Cancel in the prompt
    int32_t previous;
    int32_t interval;
  } cases[] = {
      {"0", 7, 1},   {"1", 7, 2},     {"2", 7, 3},      {"3", 7, 4},
      {"4", 7, 4},   {"10", 7, 10},   {"-1", 7, 0},     {"2.5", 7, 3},
      {"3.5", 7, 4}, {"-2.5", 7, -1}, {" 5 ", 7, 5},    {"\t6", 7, 6},
      {"+8", 7, 8},  {"1e1", 7, 10},  {"5.", 7, 5},     {".35e1", 7, 4},
      {"abc", 7, 7}, {nullptr, 7, 7}, {"12abc", 7, 7},  {"1 0", 7, 7},
      {".", 7, 7},   {"1e", 7, 7},    {"--1", 7, 7},    {"", 7, 7},
      {"3e9", 7, 7}, {"1e400", 7, 7}, {"1e-400", 7, 1}, {"2147483647", 7, 2147483647},
      {"abc", 2, 3}, {nullptr, 0, 1},  // the previous interval is lengthened again
  };
  for (const auto& c : cases) {
    state->LogInterval = c.previous;
    if (c.entry != nullptr) panel.inputAnswers.push_back(c.entry);
    pressStartLogKey(*state, panel);
    EXPECT_EQ(state->LogInterval, c.interval) << (c.entry ? c.entry : "Cancel");
    EXPECT_EQ(state->LogOn, 0);
  }
  ASSERT_FALSE(panel.prompts.empty());
  EXPECT_EQ(panel.prompts[0].prompt, "Logging Interval in seconds:");
  EXPECT_EQ(panel.prompts[0].title, "Log Interval");
  EXPECT_EQ(panel.prompts[0].defaultEntry, "1");
  EXPECT_TRUE(panel.messages.empty());
}

// Seconds (from the clock of each line) of the lines a log gets over 40 s of capture, with
// three measurement cycles in every second and the timer ticking between the seconds.
constexpr int kCyclesPerSecond = 3;
constexpr int kSeconds = 40;

std::vector<int> lineSeconds(const std::string& bytes) {
  std::vector<int> seconds;
  std::size_t start = bytes.find("\r\n") + 2;  // after the header
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = bytes.substr(start, end - start);  // "f, l, 10:mm:ss a"
    const std::size_t colon = line.find(':');
    seconds.push_back(std::stoi(line.substr(colon + 1, 2)) * 60 +
                      std::stoi(line.substr(colon + 4, 2)));
  }
  return seconds;
}

TEST_F(LogInterval, LinesComeOncePerIntervalLessOneSecond) {
  const struct {
    const char* entry;
    int everySeconds;  // 0: a line in every measurement cycle
  } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 3}, {"10", 9}, {"0", 0}, {"-1", 0}};
  for (const auto& c : cases) {
    const std::string path = pathOf(std::string("entry") + c.entry + ".txt");
    logTimerTick(*state);  // the count is not 0 when the log starts
    startLog(c.entry, path);
    for (int second = 0; second < kSeconds; ++second) {
      panel.clock = {10, second / 60, second % 60};
      for (int i = 0; i < kCyclesPerSecond; ++i) cycle("1000", "1.23");
      logTimerTick(*state);
    }
    pressEndLogKey(*state, panel);

    const std::vector<int> seconds = lineSeconds(bytesOf(path));
    if (c.everySeconds == 0) {
      EXPECT_EQ(seconds.size(), std::size_t{kSeconds * kCyclesPerSecond}) << c.entry;
      continue;
    }
    ASSERT_EQ(seconds.size(), static_cast<std::size_t>((kSeconds - 1) / c.everySeconds + 1))
        << c.entry;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
      EXPECT_EQ(seconds[i], static_cast<int>(i) * c.everySeconds) << c.entry << " line " << i;
    }
  }
}

}  // namespace
