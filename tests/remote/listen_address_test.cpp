#include "remote/listen_address.h"

#include <gtest/gtest.h>

namespace {

TEST(ListenAddress, LoopbackUnlessAnAddressIsGiven) {
  const struct {
    const char* text;
    const char* host;
    uint16_t port;
  } good[] = {
      {"5025", "127.0.0.1", 5025},       {"0", "127.0.0.1", 0},
      {"0.0.0.0:5025", "0.0.0.0", 5025}, {"[::1]:6000", "::1", 6000},
      {"::1:6000", "::1", 6000},         {"localhost:65535", "localhost", 65535},
  };
  for (const auto& c : good) {
    std::string error;
    const auto address = parseListenAddress(c.text, error);
    ASSERT_TRUE(address) << c.text << ": " << error;
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
  }
  for (const char* bad : {"", ":5025", "65536", "-1", "50 25", "host.example:5025", "1.2.3:80",
                          "127.0.0.1:", "[]:5025"}) {
    std::string error;
    EXPECT_FALSE(parseListenAddress(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
