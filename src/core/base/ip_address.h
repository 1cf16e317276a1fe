#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brindlepot::core {

// An IPv4 or IPv6 address, without port or zone. Parsed and written here rather than through the
// socket library so the settings model needs no socket headers and behaves alike on every system.
class IpAddress {
 public:
  enum class Family : std::uint8_t { V4, V6 };

  // 0.0.0.0
  constexpr IpAddress() = default;

  static constexpr IpAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return v4(std::array<std::uint8_t, 4>{a, b, c, d});
  }
  static constexpr IpAddress v4(const std::array<std::uint8_t, 4>& octets) {
    IpAddress address;
    for (std::size_t i = 0; i < 4; ++i) address.bytes_[i] = octets[i];
    return address;
  }
  static constexpr IpAddress v6(const std::array<std::uint8_t, 16>& octets) {
    IpAddress address;
    address.family_ = Family::V6;
    address.bytes_ = octets;
    return address;
  }
  // From eight 16-bit groups, as written: v6_groups({0xfe80, 0, 0, 0, 0, 0, 0, 1}).
  static constexpr IpAddress v6_groups(const std::array<std::uint16_t, 8>& groups) {
    std::array<std::uint8_t, 16> octets{};
    for (std::size_t i = 0; i < 8; ++i) {
      octets[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
      octets[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xff);
    }
    return v6(octets);
  }

  static constexpr IpAddress v4_unspecified() { return v4(0, 0, 0, 0); }
  static constexpr IpAddress v4_loopback() { return v4(127, 0, 0, 1); }
  static constexpr IpAddress v4_broadcast() { return v4(255, 255, 255, 255); }
  static constexpr IpAddress v6_unspecified() { return v6({}); }
  static constexpr IpAddress v6_loopback() { return v6_groups({0, 0, 0, 0, 0, 0, 0, 1}); }

  // Standard notation only: four decimal octets without leading zeros ("192.168.1.20"), or eight
  // groups of up to four hexadecimal digits with at most one "::" and an optional dotted IPv4
  // tail ("fe80::1", "::ffff:10.0.0.1"). No brackets, zone or port.
  static std::optional<IpAddress> parse(std::string_view text);

  constexpr Family family() const { return family_; }
  constexpr bool is_v4() const { return family_ == Family::V4; }
  constexpr bool is_v6() const { return family_ == Family::V6; }

  // The four octets of an IPv4 address (the first four bytes), or the sixteen of an IPv6 one.
  constexpr const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
  // The address's bytes in network order; v4_octets of an IPv6 address and v6_octets of an IPv4
  // address are programming errors.
  std::array<std::uint8_t, 4> v4_octets() const;
  const std::array<std::uint8_t, 16>& v6_octets() const;
  std::array<std::uint16_t, 8> v6_segments() const;

  bool is_unspecified() const;
  bool is_loopback() const;
  // The loopback address of this address's family (127.0.0.1 or ::1): where to reach a
  // listener bound to the unspecified address.
  IpAddress loopback_of_family() const { return is_v4() ? v4_loopback() : v6_loopback(); }

  // Dotted decimal for IPv4; for IPv6 lower-case groups without leading zeros, the longest run
  // of two or more zero groups (the first of equal runs) shortened to "::", and IPv4-mapped
  // addresses as "::ffff:a.b.c.d".
  std::string to_string() const;

  friend constexpr auto operator<=>(const IpAddress&, const IpAddress&) = default;

 private:
  Family family_ = Family::V4;
  std::array<std::uint8_t, 16> bytes_{};  // IPv4 uses the first four
};

}  // namespace brindlepot::core
