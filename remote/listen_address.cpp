#include "remote/listen_address.h"

#include <arpa/inet.h>

#include <charconv>

namespace {

bool isNumericAddress(const std::string& host) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
         inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string& error) {
  ListenAddress address;
  std::string_view portText = text;
  const std::size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
      host = host.substr(1, host.size() - 2);
    }
    if (host.empty()) {
      error = "no address before the port in \"" + std::string(text) + "\"";
      return std::nullopt;
    }
    address.host = std::string(host);
    if (!isNumericAddress(address.host) && address.host != "localhost") {
      error = "not an IPv4 or IPv6 address: \"" + address.host + "\"";
      return std::nullopt;
    }
    portText = text.substr(colon + 1);
  }
  unsigned port = 0;
  const char* end = portText.data() + portText.size();
  const auto [ptr, ec] = std::from_chars(portText.data(), end, port);
  if (portText.empty() || ec != std::errc() || ptr != end || port > 65535) {
    error = "not a port number 0..65535: \"" + std::string(portText) + "\"";
    return std::nullopt;
  }
  address.port = static_cast<uint16_t>(port);
  return address;
}

bool isLoopback(const ListenAddress& address) {
  const std::string_view host = address.host;
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}
