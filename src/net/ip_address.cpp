/*
 * Holds an IPv4 or IPv6 address as octets in network order and converts it from text and socket
 * addresses and back to text. Both kinds share one sixteen-octet array, with v6_ telling how much
 * of it counts. parse and from_sockaddr build their results through v4 and v6.
 */
#include "net/ip_address.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace brindlepot::net {

IpAddress IpAddress::v4(const std::array<std::uint8_t, 4>& octets) {
  IpAddress address;
  std::copy(octets.begin(), octets.end(), address.octets_.begin());
  return address;
}

IpAddress IpAddress::v6(const std::array<std::uint8_t, 16>& octets) {
  IpAddress address;
  address.v6_ = true;
  address.octets_ = octets;
  return address;
}

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
  // inet_pton wants a terminated string; anything longer than the longest IPv6 text is not an address.
  if (text.empty() || text.size() > 45 || text.find('\0') != std::string_view::npos) return std::nullopt;
  // An embedded null is refused above because inet_pton would stop at it and accept just the part
  // before.
  const std::string terminated(text);
  std::array<std::uint8_t, 4> four{};
  if (inet_pton(AF_INET, terminated.c_str(), four.data()) == 1) return v4(four);
  std::array<std::uint8_t, 16> sixteen{};
  if (inet_pton(AF_INET6, terminated.c_str(), sixteen.data()) == 1) return v6(sixteen);
  return std::nullopt;
}

std::optional<IpAddress> IpAddress::from_sockaddr(const sockaddr* address) {
  if (address == nullptr) return std::nullopt;
  if (address->sa_family == AF_INET) {
    sockaddr_in in{};
    // Copying into a local of the right type avoids alignment and aliasing trouble. The caller
    // must supply a full structure for the family stated; the port is dropped.
    std::memcpy(&in, address, sizeof in);
    std::array<std::uint8_t, 4> octets{};
    std::memcpy(octets.data(), &in.sin_addr, 4);
    return v4(octets);
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 in6{};
    std::memcpy(&in6, address, sizeof in6);
    std::array<std::uint8_t, 16> octets{};
    std::memcpy(octets.data(), &in6.sin6_addr, 16);
    return v6(octets);
  }
  return std::nullopt;
}

// The span points into this object and must not outlive it.
std::span<const std::uint8_t> IpAddress::bytes() const {
  return std::span<const std::uint8_t>(octets_.data(), v6_ ? 16 : 4);
}

std::string IpAddress::to_string() const {
  const auto& o = octets_;
  if (!v6_) return fmt::format("{}.{}.{}.{}", o[0], o[1], o[2], o[3]);

  const bool mapped = std::all_of(o.begin(), o.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
                      o[10] == 0xff && o[11] == 0xff;
  if (mapped) return fmt::format("::ffff:{}.{}.{}.{}", o[12], o[13], o[14], o[15]);

  std::array<unsigned, 8> groups{};
  // Octets 0x20 and 0x01 form the group 0x2001.
  for (std::size_t i = 0; i < 8; ++i) groups[i] = (unsigned{o[2 * i]} << 8) | o[2 * i + 1];
  // The longest run of two or more zero groups is shortened to "::"; the first one wins a tie.
  int best_start = -1;
  // Starting at 1 keeps a single zero group from being shortened.
  int best_length = 1;
  for (int i = 0; i < 8;) {
    if (groups[static_cast<std::size_t>(i)] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[static_cast<std::size_t>(j)] == 0) ++j;
    // Strictly greater, so an equal later run loses. For 2001:db8:0:0:1:0:0:1 the run at group 2
    // is kept, giving "2001:db8::1:0:0:1".
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      text += "::";
      // The loop's own step adds the last one: a run of 2 at group 2 resumes at 4. Eight zero
      // groups leave just "::".
      i += best_length - 1;
      continue;
    }
    // After "::" no further colon is added, nor before the first group.
    if (!text.empty() && text.back() != ':') text += ':';
    text += fmt::format("{:x}", groups[static_cast<std::size_t>(i)]);
  }
  return text;
}

}  // namespace brindlepot::net
