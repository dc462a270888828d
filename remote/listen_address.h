#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where the remote control listens: an address as text and a TCP port (0: any free port).
struct ListenAddress {
  std::string host = "127.0.0.1";
  uint16_t port = 5025;
};

// The port bench instruments listen on for SCPI.
inline constexpr uint16_t kScpiPort = 5025;

// Reads "[ADDRESS:]PORT": "5025", "127.0.0.1:5025", "0.0.0.0:5025", "[::1]:5025" or
// "::1:5025"; the address is numeric, or "localhost". Without an address the server listens on the
// loopback address 127.0.0.1 only. Empty, with `error` set to one line, for anything else.
std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string& error);

// Whether only programs on this computer reach the address (127.x.x.x, ::1, localhost).
bool isLoopback(const ListenAddress& address);
