// The real command's live generator on a private sound server: the output list, a tone played
// into a null sink of its own and measured through that sink's monitor by the command, the
// ends (time up, SIGTERM) and an output lost in mid-play.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "measure/measure_command.h"
#include "support/sound_server.h"

namespace {

class LiveGeneration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(server_.start()); }
  static void TearDownTestSuite() { server_.stop(); }

  // A null sink "Test-output" and its monitor as the input "Output-monitor".
  void SetUp() override {
    module_ = loadModule(
        "module-null-sink sink_name=tavik_out rate=44100 channels=2 "
        "sink_properties=device.description=Test-output");
    ASSERT_GE(module_, 0);
    ASSERT_GE(loadModule("module-remap-source source_name=tavik_out_mic master=tavik_out.monitor "
                         "source_properties=device.description=Output-monitor"),
              0);
  }
  void TearDown() override {
    if (module_ >= 0) unloadModule();
  }

  static int loadModule(const std::string& arguments) {
    FILE* out = popen(("pactl load-module " + arguments).c_str(), "r");
    if (out == nullptr) return -1;
    int index = -1;
    if (std::fscanf(out, "%d", &index) != 1) index = -1;
    return pclose(out) == 0 ? index : -1;
  }
  void unloadModule() {
    EXPECT_EQ(std::system(("pactl unload-module " + std::to_string(module_)).c_str()), 0);
    module_ = -1;
  }

  // The number the command's list gives the device of `name`.
  static std::optional<std::string> numberOf(const std::string& list, const std::string& name) {
    std::istringstream in(list);
    for (std::string line; std::getline(in, line);) {
      const auto blank = line.find(' ');
      if (blank != std::string::npos && line.substr(blank + 1) == name) {
        return line.substr(0, blank);
      }
    }
    return std::nullopt;
  }

  std::string testOutput() {
    TempFolder folder;
    const CommandResult list = runMeasure({"--list-output-devices"}, folder);
    EXPECT_EQ(list.exitCode, 0) << list.err;
    return numberOf(list.out, "Test-output").value_or("none");
  }

  int module_ = -1;
  static inline PrivateSoundServer server_;
};

TEST_F(LiveGeneration, ListsTheOutputs) {
  TempFolder folder;
  const CommandResult r = runMeasure({"--list-output-devices"}, folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(numberOf(r.out, "Tone generator")) << r.out;
  EXPECT_TRUE(numberOf(r.out, "Test-output")) << r.out;
  EXPECT_EQ(r.err, "");
}

// The generator plays 440 Hz at -12 dBFS (a quarter of full scale) for a few seconds while the
// command measures the sink's monitor: the counter's bins next to 440 Hz, and a quarter of the
// 682 mV that half scale reads peak to peak, halved.
TEST_F(LiveGeneration, AToneIsMeasuredThroughTheMonitorOfItsOutput) {
  const std::string output = testOutput();
  TempFolder playFolder;
  CommandResult played;
  std::thread player([&] {
    played = runProgram("/usr/bin/timeout",
                        {"30", QX7150_MEASURE, "--generate", "sine:440:-12.0412", "--output-device",
                         output, "--seconds", "4"},
                        playFolder);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  TempFolder folder;
  const std::string input =
      numberOf(runMeasure({"--list-devices"}, folder).out, "Output-monitor").value_or("none");
  const CommandResult r =
      runMeasure({"--device", input, "--cycles", "8", "--no-header", "--format", "csv"}, folder);
  player.join();
  EXPECT_EQ(played.exitCode, 0) << played.err;
  EXPECT_EQ(played.err, "");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The last reading, well after the stream's start.
  const auto lines = r.lines();
  ASSERT_FALSE(lines.empty()) << r.out;
  double hertz = 0;
  double volts = 0;
  // time, frequency, period, level, ...
  ASSERT_EQ(std::sscanf(lines.back().c_str(), "%*[^,],%lf,%*[^,],%lf", &hertz, &volts), 2)
      << lines.back();
  EXPECT_NEAR(hertz, 440, 2) << r.out;
  EXPECT_NEAR(volts, 0.341, 0.004) << r.out;
}

TEST_F(LiveGeneration, EndsByItselfWhenTheTimeIsUpAndOnSigterm) {
  const std::string output = testOutput();
  TempFolder folder;
  const CommandResult timed = runProgram("/usr/bin/timeout",
                                         {"30", QX7150_MEASURE, "--generate", "sine:1000",
                                          "--output-device", output, "--seconds", "0.5"},
                                         folder);
  EXPECT_EQ(timed.exitCode, 0) << timed.err;
  EXPECT_EQ(timed.out + timed.err, "");
  const CommandResult stopped =
      runProgram("/usr/bin/timeout",
                 {"--preserve-status", "-s", "TERM", "1.5", QX7150_MEASURE, "--generate",
                  "pink:-30", "--output-device", output},
                 folder);
  EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
  EXPECT_EQ(stopped.out + stopped.err, "");
}

TEST_F(LiveGeneration, AnOutputLostInMidPlayEndsWithOneLineAndAFailingExit) {
  const std::string output = testOutput();
  std::thread remover([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    unloadModule();
  });
  TempFolder folder;
  const CommandResult r = runProgram(
      "/usr/bin/timeout",
      {"30", QX7150_MEASURE, "--generate", "sine:1000", "--output-device", output}, folder);
  remover.join();
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string start = "qx7150-measure: the output stopped: Wave output device ";
  EXPECT_EQ(r.err.substr(0, start.size()), start) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST_F(LiveGeneration, AMissingOutputIsOneLineAndAFailingExit) {
  TempFolder folder;
  const CommandResult r =
      runMeasure({"--generate", "sine:1000", "--output-device", "9", "--seconds", "1"}, folder);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("qx7150-measure: no output device 9 (there are ", 0), 0u) << r.err;
}

// A client's line to the server on the loopback address at `port`, and its answer to a query.
class ScpiClient {
 public:
  explicit ScpiClient(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 100; ++i) {
      if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        connected_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~ScpiClient() { ::close(socket_); }
  bool connected() const { return connected_; }

  std::string ask(const std::string& message) {
    const std::string line = message + "\n";
    if (::send(socket_, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()))
      return {};
    if (message.find('?') == std::string::npos) return {};
    std::string answer;
    char c = 0;
    while (::recv(socket_, &c, 1, 0) == 1 && c != '\n') answer += c;
    return answer;
  }

 private:
  int socket_;
  bool connected_ = false;
};

// The served instrument measures its own generator: the client sets the tone and turns the
// output on, and the readings of the sink's monitor are the tone's.
TEST_F(LiveGeneration, AServedInstrumentMeasuresItsOwnGenerator) {
  const std::string output = testOutput();
  TempFolder folder;
  const std::string input =
      numberOf(runMeasure({"--list-devices"}, folder).out, "Output-monitor").value_or("none");
  const int port = 45000 + static_cast<int>(getpid() % 10000);
  const pid_t server = fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    execl(QX7150_MEASURE, QX7150_MEASURE, "--device", input.c_str(), "--serve", address.c_str(),
          "--output-device", output.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  {
    ScpiClient client(port);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.ask("OUTP?"), "0");  // off until turned on
    EXPECT_EQ(client.ask("SOUR:FREQ 440;VOLT -12.0412;:OUTP ON;:OUTP?;:SYST:ERR?"),
              "1;0,\"No error\"");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    client.ask("MEAS:VOLT:AC?");  // a reading of the tone once the stream has settled
    EXPECT_NEAR(std::stod(client.ask("MEAS:FREQ?")), 440, 2);
    EXPECT_NEAR(std::stod(client.ask("MEAS:VOLT:AC?")), 0.341, 0.004);
    EXPECT_EQ(client.ask("*RST;:OUTP?"), "0");
  }
  kill(server, SIGTERM);
  int status = 0;
  waitpid(server, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
