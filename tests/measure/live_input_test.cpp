// The real command on a live input: a private sound server whose virtual microphone hears a
// 1000 Hz tone at half scale, measured with --device.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "measure/measure_command.h"

namespace {

const std::string kScripts = std::string(TAVIK_SOURCE_DIR) + "/scripts/";

class LiveInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The server goes with this process even if the test dies.
    FILE* out = popen((kScripts + "pulse-start " + std::to_string(getpid())).c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[1024];
    while (std::fgets(line, sizeof line, out) != nullptr) {
      // Lines of the form: export NAME='value'
      const std::string text(line);
      const auto eq = text.find('=');
      if (text.rfind("export ", 0) != 0 || eq == std::string::npos) continue;
      const std::string name = text.substr(7, eq - 7);
      std::string value = text.substr(eq + 1);
      while (!value.empty() && (value.back() == '\n' || value.back() == '\'')) value.pop_back();
      if (!value.empty() && value.front() == '\'') value.erase(0, 1);
      setenv(name.c_str(), value.c_str(), 1);  // the command run below inherits the server
      if (name == "TAVIK_PULSE_DIR") serverDir_ = value;
    }
    ASSERT_EQ(pclose(out), 0);
    ASSERT_FALSE(serverDir_.empty());

    tonePid_ = fork();
    ASSERT_GE(tonePid_, 0);
    if (tonePid_ == 0) {
      const std::string tone = kScripts + "pulse-tone";
      execl(tone.c_str(), tone.c_str(), "1000", "0.5", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_EQ(std::system((kScripts + "pulse-settle").c_str()), 0);
  }

  static void TearDownTestSuite() {
    if (tonePid_ > 0) {
      kill(tonePid_, SIGTERM);
      waitpid(tonePid_, nullptr, 0);
    }
    if (!serverDir_.empty()) {
      EXPECT_EQ(std::system((kScripts + "pulse-stop '" + serverDir_ + "'").c_str()), 0);
    }
  }

  static inline std::string serverDir_;
  static inline pid_t tonePid_ = -1;
};

TEST_F(LiveInput, ListsTheVirtualMicrophone) {
  TempFolder folder;
  const CommandResult r = runMeasure({"--list-devices"}, folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "0 Virtual microphone\n");
}

TEST_F(LiveInput, MeasuresTheToneForTheCyclesAsked) {
  TempFolder folder;
  const CommandResult r = runMeasure({"--device", "0", "--cycles", "4", "--no-header"}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "1001.3, 682.0, 0.000\n1001.3, 682.0, 0.093\n1001.3, 682.0, 0.186\n"
            "1001.3, 682.0, 0.279\n");
}

TEST_F(LiveInput, MissingDeviceIsOneLineAndAFailingExit) {
  TempFolder folder;
  const CommandResult r = runMeasure({"--device", "5", "--cycles", "1"}, folder);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "qx7150-measure: no input device 5 (there are 1; see --list-devices)\n");
}

}  // namespace
