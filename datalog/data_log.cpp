#include "datalog/data_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/number_rules.h"
#include "datalog/log_interval_entry.h"
#include "datalog/log_time_text.h"

namespace {

constexpr std::string_view kLogFileFilter = "Data Log Files|*.txt;";
constexpr std::string_view kSeparator = ", ";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int32_t kLastTickCount = 100000;  // the tick after it counts from 0 again
constexpr int32_t kFewestSeconds = 4;       // a shorter interval is lengthened by one

// The longest line: both readouts, two separators, the time of day and CR LF.
constexpr std::size_t kLineCapacity =
    2 * kReadoutTextCapacity + 2 * kSeparator.size() + LogTimeText::capacity() + kLineEnd.size();

// A log line put together in place, without allocating.
class LineBuffer {
 public:
  void append(std::string_view text) {
    const std::size_t room = kLineCapacity - size_;
    const std::size_t count = text.size() < room ? text.size() : room;
    std::memcpy(bytes_ + size_, text.data(), count);
    size_ += count;
  }
  const char* data() const { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  char bytes_[kLineCapacity];
  std::size_t size_ = 0;
};

// True when the open file has been removed from its folder (or the folder with it): what is
// written to it then reaches no file that anyone can read.
bool removedFromDisk(std::FILE* file) {
  struct stat status {};
  return ::fstat(::fileno(file), &status) == 0 && status.st_nlink == 0;
}

// Writes the bytes, hands them to the operating system and has it put them on the disk, so that
// the file holds every line written so far after a crash and after a power cut alike. A file
// that cannot be synchronised (a device, not a file on a disk) keeps what the flush gave it.
// Returns 0, or the reason of the failure as an errno value.
int writeThrough(std::FILE* file, const char* bytes, std::size_t size) {
  errno = 0;
  if (std::fwrite(bytes, 1, size, file) != size || std::fflush(file) != 0) {
    return errno != 0 ? errno : EIO;
  }
  errno = 0;
  if (::fdatasync(::fileno(file)) != 0 && errno != EINVAL) return errno != 0 ? errno : EIO;
  return removedFromDisk(file) ? ENOENT : 0;
}

// The box that the file dialogs' own failures show: "Error <n> selecting file." and the
// description on the next line. Nothing when the dialog reported no error.
void showDialogError(WindowServices& panel, const FileDialogResult& result) {
  if (result.errorNumber == 0) return;
  std::string text = "Error ";
  text += integerToText(result.errorNumber).view();
  text += " selecting file.\r\n";
  text += result.errorDescription;
  panel.messageBox(text, MessageIcon::None);
}

// Ends the log, then tells the operator why. The log is ended first, so that a measurement
// cycle running while the box is open finds no log and cannot show a second box.
void endLogWithMessage(InstrumentState& state, WindowServices& panel, std::string_view path,
                       std::string_view what, int error) {
  std::string text = "The data log ";
  text += path;
  text += what;
  text += std::strerror(error);
  text += ". Logging has ended.";
  pressEndLogKey(state, panel);
  panel.messageBox(text, MessageIcon::Warning);
}

// Whether the cycle that is ending writes a line: a log is open and on, and the tick count is
// a whole multiple of the interval. An interval of 0 writes a line in every cycle.
bool logLineDue(const InstrumentState& state) {
  if (state.LogFile == nullptr || state.LogOn != 1 || state.LogFileName.empty()) return false;
  if (state.LogInterval == 0) return true;
  return static_cast<int64_t>(state.LogTickCount) % state.LogInterval == 0;
}

// One more tick counted, held at the largest count rather than overflowing.
void countTick(InstrumentState& state) {
  if (state.LogTickCount < std::numeric_limits<int32_t>::max()) state.LogTickCount += 1;
}

// The message for a chosen file name longer than the record keeps: `start` says what failed and
// names the name.
std::string nameTooLongText(std::string_view start) {
  std::string text(start);
  text += " longer than ";
  text += integerToText(kPathTextCapacity).view();
  text += " characters.";
  return text;
}

// Opens the chosen file as a new log, empty but for the header.
void openLog(InstrumentState& state, WindowServices& panel, const std::string& path) {
  if (!state.LogFileName.assign(path)) {
    pressEndLogKey(state, panel);
    panel.messageBox(nameTooLongText("The data log could not be started: the chosen file name is"),
                     MessageIcon::Warning);
    return;
  }
  state.LogTickCount = 0;
  errno = 0;
  state.LogFile = std::fopen(state.LogFileName.c_str(), "wb");
  if (state.LogFile == nullptr) {
    const int error = errno != 0 ? errno : EIO;
    endLogWithMessage(state, panel, path, " could not be opened: ", error);
    return;
  }
  const std::string header = std::string(kLogHeader).append(kLineEnd);
  const int error = writeThrough(state.LogFile, header.data(), header.size());
  if (error != 0) endLogWithMessage(state, panel, path, " could not be written: ", error);
}

}  // namespace

void pressStartLogKey(InstrumentState& state, WindowServices& panel) {
  // A log that is still open is finished first, with every line written so far.
  closeLogFile(state);

  const std::string entry = panel.inputBox("Logging Interval in seconds:", "Log Interval", "1");
  if (panel.programEnded()) return;
  if (const std::optional<int32_t> seconds = readLogIntervalEntry(entry)) {
    state.LogInterval = *seconds;
  }
  if (state.LogInterval < kFewestSeconds) state.LogInterval = state.LogInterval + 1;

  panel.setVisible(kLogIndicator, true);
  state.LogOn = 1;

  const FileDialogResult chosen = panel.saveFileDialog(kLogFileFilter);
  if (panel.programEnded()) return;
  showDialogError(panel, chosen);
  if (chosen.path.empty()) {
    pressEndLogKey(state, panel);
    return;
  }
  openLog(state, panel, chosen.path);
}

void pressEndLogKey(InstrumentState& state, WindowServices& panel) {
  panel.setVisible(kLogIndicator, false);
  state.LogOn = 0;
  closeLogFile(state);
}

void pressRecallKey(InstrumentState& state, WindowServices& panel) {
  // RECALL has a file name of its own: the log that is running goes on untouched.
  const FileDialogResult chosen = panel.openFileDialog(kLogFileFilter);
  if (panel.programEnded()) return;
  showDialogError(panel, chosen);
  if (!state.RecallFileName.assign(chosen.path)) {
    state.RecallFileName.assign("");
    panel.messageBox(nameTooLongText("The file could not be opened: its name is"),
                     MessageIcon::Warning);
    return;
  }
  if (!state.RecallFileName.empty()) panel.openInAssociatedProgram(state.RecallFileName.view());
}

void logTimerTick(InstrumentState& state) {
  countTick(state);
  if (state.LogTickCount > kLastTickCount) state.LogTickCount = 0;
}

void writeLogLineIfDue(InstrumentState& state, WindowServices& panel) {
  if (!logLineDue(state)) return;

  LineBuffer line;
  line.append(state.FreqText.view());
  line.append(kSeparator);
  line.append(state.LevelText.view());
  line.append(kSeparator);
  line.append(logTimeText(panel.timeOfDay()).view());
  line.append(kLineEnd);

  const int error = writeThrough(state.LogFile, line.data(), line.size());
  if (error != 0) {
    const std::string path = state.LogFileName.str();
    endLogWithMessage(state, panel, path, " could not be written: ", error);
    return;
  }
  countTick(state);
}
