// The panel program on a live input, capturing with a remote client connected, ends on SIGINT
// and SIGTERM as it does when its window is closed: exit status 0, no signal.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "support/sound_server.h"
#include "support/temp_folder.h"

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port that nothing listens on just now.
int freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// A client of the panel's remote control; it connects once the panel listens (ten seconds at
// most).
class RemoteClient {
 public:
  explicit RemoteClient(int port) {
    for (int i = 0; i < 100 && fd_ < 0; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      const sockaddr_in address = loopback(port);
      if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        fd_ = fd;
      } else {
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  }
  ~RemoteClient() {
    if (fd_ >= 0) close(fd_);
  }
  RemoteClient(const RemoteClient&) = delete;
  RemoteClient& operator=(const RemoteClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  std::string ask(const std::string& message) {
    const std::string line = message + "\n";
    if (write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {};
    std::string answer;
    char c = 0;
    while (read(fd_, &c, 1) == 1 && c != '\n') answer += c;
    return answer;
  }

 private:
  int fd_ = -1;
};

// tavik-counter --remote 127.0.0.1:PORT on the offscreen platform, its settings in `folder`;
// killed if the test leaves it running.
class PanelProgram {
 public:
  PanelProgram(const TempFolder& folder, int port) {
    const std::string home = folder.path().string();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
      execl(TAVIK_COUNTER, TAVIK_COUNTER, "--remote", address.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PanelProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  PanelProgram(const PanelProgram&) = delete;
  PanelProgram& operator=(const PanelProgram&) = delete;

  // Sends `signal`; the wait status once it ended, or nothing after ten seconds.
  std::optional<int> end(int signal) {
    kill(pid_, signal);
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
};

class PanelEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(server_.start()); }
  static void TearDownTestSuite() { server_.stop(); }

  static inline PrivateSoundServer server_;
};

TEST_F(PanelEnd, SigintAndSigtermEndItWithStatusZeroWhileItCaptures) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    TempFolder folder;
    const int port = freePort();
    PanelProgram panel(folder, port);
    RemoteClient client(port);
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.ask("INIT;*OPC?"), "1");

    const std::optional<int> status = panel.end(signal);

    ASSERT_TRUE(status.has_value()) << "still running ten seconds on";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
  }
}

}  // namespace
