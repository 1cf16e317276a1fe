#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brindlepot::core {

// An IPv4 or IPv6 address. Parsed and written here rather than through the socket library so
// the settings model needs no socket headers and behaves alike on every system.
class IpAddress {
 public:
  enum class Family : std::uint8_t { V4, V6 };

  // 0.0.0.0
  IpAddress() = default;
  static IpAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
  static IpAddress v6(const std::array<std::uint8_t, 16>& bytes);

  Family family() const { return family_; }
  bool is_v4() const { return family_ == Family::V4; }
  // The four octets of an IPv4 address (the first four bytes), or the sixteen of an IPv6 one.
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
  std::array<std::uint8_t, 4> v4_octets() const { return {bytes_[0], bytes_[1], bytes_[2], bytes_[3]}; }
  std::array<std::uint16_t, 8> v6_segments() const;

  friend bool operator==(const IpAddress&, const IpAddress&) = default;

 private:
  Family family_ = Family::V4;
  std::array<std::uint8_t, 16> bytes_{};
};

// Standard notation only: four decimal octets without leading zeros ("192.168.1.20"), or eight
// groups of up to four hexadecimal digits with at most one "::" and an optional dotted IPv4 tail
// ("fe80::1", "::ffff:10.0.0.1"). No brackets, zone or port.
std::optional<IpAddress> parse_ip_address(std::string_view text);

// Dotted decimal for IPv4; for IPv6 lower-case groups without leading zeros, the longest run of
// two or more zero groups (the first of equal runs) shortened to "::", and IPv4-mapped addresses
// as "::ffff:a.b.c.d".
std::string to_string(const IpAddress& address);

}  // namespace brindlepot::core
