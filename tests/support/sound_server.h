#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A private sound server (scripts/pulse-start) whose virtual microphone hears a sine tone played
// by scripts/pulse-tone, for the tests that capture real sound. start() exports the server's
// environment into this process, so Qt and any command started later reach it; the server
// also goes with this process if the test dies.
class PrivateSoundServer {
 public:
  static std::string scripts() { return std::string(TAVIK_SOURCE_DIR) + "/scripts/"; }

  // Starts the server and a tone of `hertz` at `amplitude` (1 = full scale); waits until the
  // microphone delivers sound in small pieces. Use inside ASSERT_NO_FATAL_FAILURE.
  void start(const char* hertz = "1000", const char* amplitude = "0.5") {
    FILE* out = popen((scripts() + "pulse-start " + std::to_string(getpid())).c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[1024];
    while (std::fgets(line, sizeof line, out) != nullptr) exportLine(line);
    ASSERT_EQ(pclose(out), 0);
    ASSERT_FALSE(dir_.empty());

    tonePid_ = fork();
    ASSERT_GE(tonePid_, 0);
    if (tonePid_ == 0) {
      const std::string tone = scripts() + "pulse-tone";
      execl(tone.c_str(), tone.c_str(), hertz, amplitude, static_cast<char*>(nullptr));
      _exit(127);
    }
    // Until the player has joined, the virtual microphone delivers sound in blocks of seconds.
    ASSERT_EQ(std::system((scripts() + "pulse-settle").c_str()), 0);
  }

  // Stops the tone and the server; harmless when they were not started.
  void stop() {
    if (tonePid_ > 0) {
      kill(tonePid_, SIGTERM);
      waitpid(tonePid_, nullptr, 0);
      tonePid_ = -1;
    }
    if (!dir_.empty()) {
      EXPECT_EQ(std::system((scripts() + "pulse-stop '" + dir_ + "'").c_str()), 0);
      dir_.clear();
    }
  }

  // The server's own folder (removed by stop()).
  const std::string& dir() const { return dir_; }

 private:
  // Lines of the form: export NAME='value'
  void exportLine(const std::string& text) {
    const auto eq = text.find('=');
    if (text.rfind("export ", 0) != 0 || eq == std::string::npos) return;
    const std::string name = text.substr(7, eq - 7);
    std::string value = text.substr(eq + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\'')) value.pop_back();
    if (!value.empty() && value.front() == '\'') value.erase(0, 1);
    setenv(name.c_str(), value.c_str(), 1);
    if (name == "TAVIK_PULSE_DIR") dir_ = value;
  }

  std::string dir_;
  pid_t tonePid_ = -1;
};
