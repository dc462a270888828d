/*
 * Plays the operator and the soak's surroundings from a seeded generator: atYield, called at every
 * yield point, rolls for a timer tick, a key press and a device failure, each acting through the
 * InstrumentState, SoakPanel, CaptureEngine and SynthesisedInput held by reference. Answers for a
 * key's dialogs are queued on the panel before the key goes through pressPanelKey. A data log is
 * followed from its start to its end: startLog notes the file it chose, and checkOpenLog reads
 * that file back and compares its lines with the time-of-day queries the panel counted. Faults go
 * to the panel, and the public counters feed the run's figures.
 */
#include "soak/random_keys.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

#include "datalog/data_log.h"
#include "soak/readout_forms.h"

namespace {

// Chances at one yield point (one in ...). A cycle passes about four yield points.
constexpr uint64_t kKeyChance = 25;
constexpr uint64_t kTickChance = 30;
// A key draw of 25 out of 0..25 also fails the device, about once in 25 × 26 = 650 yields, so most
// failures come through pressKey rather than this roll.
constexpr uint64_t kDeviceFailureChance = 20000;

// A log line carries no record of the settings it was written under, so any of the four frequency
// forms is accepted, and a level in any of the three units.
bool isAnyFrequencyReadout(std::string_view text) {
  return isFrequencyReadout(text, false, false) || isFrequencyReadout(text, false, true) ||
         isFrequencyReadout(text, true, false) || isFrequencyReadout(text, true, true);
}

bool isAnyLevelReadout(std::string_view text) {
  return isLevelReadout(text, "V") || isLevelReadout(text, "mV") || isLevelReadout(text, "dBV");
}

// "3:07:09 p": the hour 1..12, minutes and seconds in two digits, "a" or "p".
bool isLogTime(std::string_view text) {
  // Worked on "3:07:09 p": the colon is at 1, so rest is ":07:09 p", eight characters with ':' at
  // 3, ' ' at 6 and 'p' at 7, and the minute and second digits at 1, 2, 4 and 5.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 1 || colon > 2) return false;
  const std::string_view rest = text.substr(colon);
  if (rest.size() != 8 || rest[3] != ':' || rest[6] != ' ') return false;
  if (rest[7] != 'a' && rest[7] != 'p') return false;
  for (std::size_t i : {1u, 2u, 4u, 5u}) {
    if (rest[i] < '0' || rest[i] > '9') return false;
  }
  int hour = 0;
  for (char c : text.substr(0, colon)) {
    if (c < '0' || c > '9') return false;
    hour = hour * 10 + (c - '0');
  }
  // The tens of minutes and seconds, rest[1] and rest[4], may not pass 5, so "3:60:00 p" fails;
  // the hour comes from the one or two characters before the colon.
  return hour >= 1 && hour <= 12 && rest[1] <= '5' && rest[4] <= '5';
}

// The line splits at its first two ", " into frequency, level and time, and the time takes all
// that follows the second.
bool isLogLine(std::string_view line) {
  const std::size_t first = line.find(", ");
  if (first == std::string_view::npos) return false;
  const std::size_t second = line.find(", ", first + 2);
  if (second == std::string_view::npos) return false;
  return isAnyFrequencyReadout(line.substr(0, first)) &&
         isAnyLevelReadout(line.substr(first + 2, second - first - 2)) &&
         isLogTime(line.substr(second + 2));
}

}  // namespace

RandomKeys::RandomKeys(InstrumentState& state, SoakPanel& panel, CaptureEngine& engine,
                       SynthesisedInput& input, uint64_t seed, std::string logFolder)
    : state_(state),
      panel_(panel),
      engine_(engine),
      input_(input),
      random_(seed),
      logFolder_(std::move(logFolder)) {}

// Each entry is equally likely, so a text listed twice is drawn twice as often.
std::string RandomKeys::pick(std::initializer_list<const char*> choices) {
  return *(choices.begin() + random_() % choices.size());
}

void RandomKeys::atYield() {
  // pressPanelKey and input_.fail can reach yield points of their own; busy_ keeps those nested
  // calls from starting a second act inside the one under way.
  if (busy_) return;
  busy_ = true;
  // The three rolls are independent, so one yield point can tick, press and fail, in that order.
  if (random_() % kTickChance == 0) timerTick();
  if (random_() % kKeyChance == 0) pressKey();
  if (random_() % kDeviceFailureChance == 0) failDevice();
  busy_ = false;
}

void RandomKeys::timerTick() {
  logTimerTick(state_);
  TimeOfDay& t = panel_.clock;
  // The panel clock moves one second with carry: 12:59:59 becomes 13:00:00 and 23:59:59 becomes
  // 0:00:00; the minute and hour tests read the second already moved.
  t.second = (t.second + 1) % 60;
  if (t.second == 0) t.minute = (t.minute + 1) % 60;
  if (t.second == 0 && t.minute == 0) t.hour = (t.hour + 1) % 24;
}

void RandomKeys::pressKey() {
  ++keysPressed;
  // Draws 0..20 press these keys, 21..24 type into a box, 25 makes the device fail.
  constexpr std::array<PanelKey, 21> kKeys{
      PanelKey::Traditional,    PanelKey::Lf,       PanelKey::Fft,
      PanelKey::HzMs,           PanelKey::Start,    PanelKey::Stop,
      PanelKey::LeftRight,      PanelKey::StartLog, PanelKey::EndLog,
      PanelKey::Recall,         PanelKey::Cal,      PanelKey::Reset,
      PanelKey::IntegerReadout, PanelKey::AveFr,    PanelKey::Lock,
      PanelKey::Pkpk,           PanelKey::Rms,      PanelKey::Ave,
      PanelKey::Volts,          PanelKey::Dbv,      PanelKey::Smooth};
  // Draws 21 and 22 edit the AVE COUNT box and 23 and 24 the trig level box, so each key comes up
  // once in 26 draws.
  const uint64_t draw = random_() % 26;
  if (draw < kKeys.size()) {
    press(kKeys[draw]);
  } else if (draw < 23) {
    editBox(kAveCountBox);
  } else if (draw < 25) {
    editBox(kTrigLevelBox);
  } else {
    failDevice();
  }
}

// Presses a key as the operator does; the data log keys with the answers to their dialogs and
// the checks of the log they end.
void RandomKeys::press(PanelKey key) {
  switch (key) {
    case PanelKey::StartLog:
      return startLog();
    case PanelKey::EndLog:
      // The log is read back before END LOG is pressed, while openLog_ still names its file.
      checkOpenLog();
      break;
    case PanelKey::Recall:
      // Half the time an open answer naming the first soak log is queued; otherwise none is.
      if (random_() % 2 == 0) {
        panel_.openAnswers.push_back({logFolder_ + "/soak-log-a.txt", 0, ""});
      }
      break;
    default:
      break;
  }
  // STOP: the soak presses START again when the next buffer is due.
  pressPanelKey(key, state_, panel_, &engine_);
}

void RandomKeys::editBox(PanelElement box) {
  // The texts mix valid values with zero, negatives, fractions, the empty text, letters and
  // numbers out of any range.
  panel_.texts[box] = box == kAveCountBox
                          ? pick({"30", "1", "2", "8", "100", "1000", "1001", "0", "-4", "2.5", "",
                                  "abc", "1e400", "99999999999", " 1 6 "})
                          : pick({"2", "1", "50", "100", "0", "101", "-3", "0.5", "", "x", "1e-400",
                                  "1e400", "25.5"});
}

void RandomKeys::startLog() {
  // The log started last is checked now, since openLog_ is overwritten below.
  checkOpenLog();
  panel_.inputAnswers.push_back(pick({"0", "1", "2", "5", "-1", "2.5", "", "abc"}));
  // Repeats weight the draw: "a" three in eight, "b" two in eight, and one in eight each for a
  // folder that does not exist, /dev/full (whose writes fail) and cancel, which queues no save
  // answer.
  const std::string path = pick({"a", "a", "a", "b", "b", "missing", "full", "cancel"});
  if (path == "missing") {
    panel_.saveAnswers.push_back({logFolder_ + "/no-such-folder/log.txt", 0, ""});
  } else if (path == "full") {
    panel_.saveAnswers.push_back({"/dev/full", 0, ""});
  } else if (path != "cancel") {
    panel_.saveAnswers.push_back({logFolder_ + "/soak-log-" + path + ".txt", 0, ""});
  }
  const std::string chosen = panel_.saveAnswers.empty() ? "" : panel_.saveAnswers.back().path;
  const int64_t messagesBefore = static_cast<int64_t>(panel_.messages.size());
  pressPanelKey(PanelKey::StartLog, state_, panel_, &engine_);
  const bool told = static_cast<int64_t>(panel_.messages.size()) > messagesBefore;
  const bool cannotLog = path == "missing" || path == "full";
  // For a missing folder or /dev/full the press must add a message and leave neither a log file
  // nor LogOn behind.
  if (cannotLog && (!told || state_.LogFile != nullptr || state_.LogOn != 0)) {
    panel_.fault("a log in " + chosen + " did not end with a message");
  }
  // openLog_ names a file only when a log really opened, so cancelled and failed starts are not
  // read back.
  openLog_ = state_.LogFile != nullptr ? chosen : "";
  // Reset after the press, so that from here on timeQueries counts the lines the new log writes.
  panel_.timeQueries = 0;
}

void RandomKeys::checkOpenLog() {
  // With no log started here, or one the instrument has since closed, there is nothing to read;
  // the name is dropped so it is not checked later.
  if (openLog_.empty() || state_.LogFile == nullptr) {
    openLog_.clear();
    return;
  }
  // Line by line through a buffer of its own: the check allocates nothing, so that the memory
  // figures of the soak are the instrument's.
  std::FILE* file = std::fopen(openLog_.c_str(), "rb");
  if (file == nullptr) {
    panel_.fault("the log " + openLog_ + " cannot be read back");
    return;
  }
  char buffer[1024];
  int64_t lines = -1;  // the header is no log line
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    const std::string_view text(buffer);
    // fgets stops after 1023 characters, so an overlong line also arrives without its "\r\n" and
    // is reported as a part of a line.
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") {
      panel_.fault("the log " + openLog_ + " holds a part of a line: " + std::string(text));
      break;
    }
    const std::string_view line = text.substr(0, text.size() - 2);
    if (lines < 0 ? line != kLogHeader : !isLogLine(line)) {
      panel_.fault("log line \"" + std::string(line) + "\"");
    }
    ++lines;
  }
  std::fclose(file);
  // With 12 queries, a header and 11 lines leave lines at 11 and give a fault; a file without even
  // its header leaves -1.
  if (lines != panel_.timeQueries) {
    panel_.fault("the log " + openLog_ + " holds " + std::to_string(lines) + " lines of " +
                 std::to_string(panel_.timeQueries) + " written");
  }
  ++logsChecked;
  // An empty file leaves lines at -1, which adds nothing to the total.
  logLinesChecked += lines > 0 ? lines : 0;
}

void RandomKeys::failDevice() {
  const bool wasCapturing = engine_.capturing();
  // With capture already stopped there is nothing to fail; the roll is neither acted on nor
  // counted.
  if (!wasCapturing) return;
  ++deviceFailures;
  const std::string reason = random_() % 2 == 0 ? "Wave input device was removed."
                                                : "Wave input device stopped delivering sound.";
  // Sometimes the device stays away for the next few starts.
  if (random_() % 3 == 0) input_.refuseOpens(1 + static_cast<int>(random_() % 3));
  const std::size_t messagesBefore = panel_.messages.size();
  input_.fail(reason);
  // After fail, capture must be stopped and exactly one message, the reason itself, added.
  if (engine_.capturing() || panel_.messages.size() != messagesBefore + 1 ||
      panel_.messages.back().text != reason) {
    panel_.fault("a failing device did not stop capture with its message");
  }
}
