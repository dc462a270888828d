// The remote control of the real command on a live input: qx7150-measure --serve on the private
// sound server, driven by a lab script through PyVISA, and ended by a signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "measure/measure_command.h"
#include "support/sound_server.h"

namespace {

// qx7150-measure --device 0 --serve 127.0.0.1:0 in the background, its standard error in a file.
class ServingCommand {
 public:
  // `options` come after --device 0 --serve 127.0.0.1:0; the readings go to a file.
  explicit ServingCommand(const TempFolder& folder, std::vector<std::string> options = {})
      : errPath_(folder.file("serve-stderr.txt")), outPath_(folder.file("serve-stdout.txt")) {
    std::vector<std::string> args = {QX7150_MEASURE, "--device", "0", "--serve", "127.0.0.1:0"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      if (!freopen(errPath_.c_str(), "w", stderr) || !freopen(outPath_.c_str(), "w", stdout)) {
        _exit(126);
      }
      execv(QX7150_MEASURE, argv.data());
      _exit(127);
    }
  }
  ~ServingCommand() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The port it listens on, once it says so; 0 when it did not within ten seconds.
  int port() {
    const std::string marker = "listening on 127.0.0.1:";
    for (int i = 0; i < 100; ++i) {
      const std::string err = readFileBytes(errPath_);
      const auto at = err.find(marker);
      if (at != std::string::npos && err.find('\n', at) != std::string::npos) {
        return std::stoi(err.substr(at + marker.size()));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
  }

  // Sends the signal and returns the exit status (-1: it did not exit normally in ten seconds).
  int end(int signal) {
    kill(pid_, signal);
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

  std::string err() const { return readFileBytes(errPath_); }
  std::string out() const { return readFileBytes(outPath_); }

 private:
  std::string errPath_;
  std::string outPath_;
  pid_t pid_ = -1;
};

class RemoteControl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(server_.start()); }
  static void TearDownTestSuite() { server_.stop(); }

  static inline PrivateSoundServer server_;
};

TEST_F(RemoteControl, ALabScriptDrivesTheInstrumentThroughPyVisa) {
  TempFolder folder;
  ServingCommand serving(folder);
  const int port = serving.port();
  ASSERT_GT(port, 0) << serving.err();
  const CommandResult script = runProgram(
      "/usr/bin/python3",
      {std::string(TAVIK_SOURCE_DIR) + "/tests/remote/visa_client.py", std::to_string(port)},
      folder);
  EXPECT_EQ(script.exitCode, 0) << script.out << script.err;
  EXPECT_EQ(script.out.find("FAIL"), std::string::npos) << script.out;
  EXPECT_EQ(serving.end(SIGTERM), 0) << serving.err();
}

// Two clients at once: one pressing mode keys while the other stops and starts capture, then two
// resetting and measuring. Each mode key and each stop destroys the audio source while the
// other client's commands wait in the event loop; the server stays up and every answer is
// whole.
TEST_F(RemoteControl, TwoClientsRacingEachOtherGetWholeAnswersAndTheServerStaysUp) {
  TempFolder folder;
  ServingCommand serving(folder);
  const int port = serving.port();
  ASSERT_GT(port, 0) << serving.err();
  const CommandResult clients = runProgram(
      "/usr/bin/python3",
      {std::string(TAVIK_SOURCE_DIR) + "/tests/remote/race_clients.py", std::to_string(port), "4"},
      folder);
  EXPECT_EQ(clients.exitCode, 0) << clients.out << clients.err;
  EXPECT_EQ(serving.end(SIGTERM), 0) << serving.err();
}

TEST_F(RemoteControl, InterruptEndsTheServerCleanly) {
  TempFolder folder;
  ServingCommand serving(folder);
  ASSERT_GT(serving.port(), 0) << serving.err();
  EXPECT_EQ(serving.end(SIGINT), 0) << serving.err();
}

// The readings printed while serving: csv with --thd's columns, time_s since the start and
// never decreasing across mode changes (whose restarts of capture are gap rows).
TEST_F(RemoteControl, ServedReadingsKeepTheirTimeLineAcrossModeChanges) {
  TempFolder folder;
  ServingCommand serving(folder, {"--format", "csv", "--thd"});
  const int port = serving.port();
  ASSERT_GT(port, 0) << serving.err();
  const std::string client = R"(
import socket, sys
connection = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=20)
lines = connection.makefile("rw", newline="\n")
for message in ["MEAS:FREQ?", "FREQ:MODE LF;:MEAS:FREQ?", "FREQ:MODE FFT;:MEAS:FREQ?",
                "FREQ:MODE LF;:MEAS:FREQ?"]:
    lines.write(message + "\n")
    lines.flush()
    print(lines.readline().strip())
)";
  const CommandResult script =
      runProgram("/usr/bin/python3", {"-c", client, std::to_string(port)}, folder);
  ASSERT_EQ(script.exitCode, 0) << script.err;
  EXPECT_EQ(script.lines().size(), 4u) << script.out;
  ASSERT_EQ(serving.end(SIGTERM), 0) << serving.err();

  std::istringstream out(serving.out());
  std::string header;
  std::getline(out, header);
  EXPECT_EQ(header.rfind("time_s,frequency_hz,", 0), 0u) << header;
  EXPECT_NE(header.find(",thd_percent,"), std::string::npos) << header;
  double last = -1;
  int gaps = 0;
  int readings = 0;
  for (std::string row; std::getline(out, row);) {
    const double seconds = std::stod(row.substr(0, row.find(',')));
    EXPECT_GE(seconds, last) << row;
    last = seconds;
    const bool gap = row.find_first_not_of(',', row.find(',')) == std::string::npos;
    gaps += gap ? 1 : 0;
    readings += gap ? 0 : 1;
  }
  EXPECT_GE(gaps, 3) << serving.out();  // one for each mode change
  EXPECT_GE(readings, 4) << serving.out();
}

TEST(RemoteControlOptions, ABadAddressIsOneLineAndAUsageExit) {
  TempFolder folder;
  for (const char* address : {"nowhere:5025", "127.0.0.1:70000", "5025x", ":5025"}) {
    const CommandResult r = runMeasure({"--device", "0", "--serve", address}, folder);
    EXPECT_EQ(r.exitCode, 2) << address << ": " << r.err;
    EXPECT_EQ(r.err.rfind("qx7150-measure: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

}  // namespace
