// The remote control of the real command on a live input: qx7150-measure --serve on the private
// sound server, driven by a lab script through PyVISA, and ended by a signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "measure/measure_command.h"
#include "support/sound_server.h"

namespace {

// qx7150-measure --device 0 --serve 127.0.0.1:0 in the background, its standard error in a file.
class ServingCommand {
 public:
  explicit ServingCommand(const TempFolder& folder) : errPath_(folder.file("serve-stderr.txt")) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!freopen(errPath_.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
      execl(QX7150_MEASURE, QX7150_MEASURE, "--device", "0", "--serve", "127.0.0.1:0",
            static_cast<char*>(nullptr));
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

 private:
  std::string errPath_;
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
