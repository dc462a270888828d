// The real command where no sound server answers: PULSE_SERVER names a socket that is bound but
// where nothing listens. The command says so in its own one line and fails; Qt's reports about
// the unreachable server stay out of its error output.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "measure/measure_command.h"

namespace {

// Sets an environment variable for this test and gives back its old value afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A Unix socket bound at `path` that never listens: a connection to it is refused.
class DeafSocket {
 public:
  explicit DeafSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ =
        fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~DeafSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  DeafSocket(const DeafSocket&) = delete;
  DeafSocket& operator=(const DeafSocket&) = delete;
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

TEST(NoSoundServer, EachSoundCardActionFailsWithOneLineOfItsOwn) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--list-devices"},
       "qx7150-measure: no sound input device found (is the sound server running?)\n"},
      {{"--device", "0", "--cycles", "1"},
       "qx7150-measure: no input device 0 (there are 0; see --list-devices)\n"},
  };
  TempFolder folder;
  const std::string socketPath = folder.file("deaf.sock");
  const DeafSocket deaf(socketPath);
  ASSERT_TRUE(deaf.bound());
  const ScopedEnvironment server("PULSE_SERVER", "unix:" + socketPath);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const CommandResult r = runMeasure(c.args, folder);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
