#include "net/sockets/ip_address.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <vector>

#include <fmt/core.h>

namespace brindlepot::net {

namespace {

constexpr std::string_view kInvalidIp = "invalid IP address syntax";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four decimal octets; a leading zero would be read as octal by some parsers, so it is refused.
std::optional<std::array<std::uint8_t, 4>> parse_v4(std::string_view text) {
  std::array<std::uint8_t, 4> octets{};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != '.') return std::nullopt;
      ++pos;
    }
    const std::size_t start = pos;
    unsigned value = 0;
    while (pos < text.size() && is_digit(text[pos]) && pos - start < 3)
      value = value * 10 + unsigned(text[pos++] - '0');
    const std::size_t digits = pos - start;
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return std::nullopt;
    if (pos < text.size() && is_digit(text[pos])) return std::nullopt;
    octets[i] = static_cast<std::uint8_t>(value);
  }
  if (pos != text.size()) return std::nullopt;
  return octets;
}

// Colon-separated hex groups of one side of "::"; the last group of the whole address may be a
// dotted IPv4 address, which stands for two groups.
bool parse_groups(std::string_view part, bool v4_allowed, std::vector<std::uint16_t>& groups) {
  if (part.empty()) return true;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = std::min(part.find(':', pos), part.size());
    const std::string_view token = part.substr(pos, end - pos);
    const bool last = end == part.size();
    if (last && v4_allowed && token.find('.') != std::string_view::npos) {
      const auto octets = parse_v4(token);
      if (!octets) return false;
      groups.push_back(static_cast<std::uint16_t>((*octets)[0] << 8 | (*octets)[1]));
      groups.push_back(static_cast<std::uint16_t>((*octets)[2] << 8 | (*octets)[3]));
      return true;
    }
    if (token.empty() || token.size() > 4) return false;
    unsigned value = 0;
    for (const char c : token) {
      const int digit = hex_value(c);
      if (digit < 0) return false;
      value = value * 16 + unsigned(digit);
    }
    groups.push_back(static_cast<std::uint16_t>(value));
    if (last) return true;
    pos = end + 1;
  }
}

std::optional<std::array<std::uint16_t, 8>> parse_v6(std::string_view text) {
  std::vector<std::uint16_t> head;
  std::vector<std::uint16_t> tail;
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    if (!parse_groups(text, true, head) || head.size() != 8) return std::nullopt;
  } else {
    const std::string_view after = text.substr(gap + 2);
    if (after.find("::") != std::string_view::npos) return std::nullopt;
    if (!parse_groups(text.substr(0, gap), false, head) || !parse_groups(after, true, tail)) return std::nullopt;
    // "::" stands for at least one zero group.
    if (head.size() + tail.size() > 7) return std::nullopt;
  }
  std::array<std::uint16_t, 8> groups{};
  std::copy(head.begin(), head.end(), groups.begin());
  std::copy(tail.begin(), tail.end(), groups.end() - static_cast<std::ptrdiff_t>(tail.size()));
  return groups;
}

}  // namespace

std::expected<IpAddress, SocketError> IpAddress::parse(std::string_view text) {
  // The longest IPv6 text with a trailing IPv4 part has 45 characters.
  if (text.size() > 45)
    return std::unexpected(SocketError::own(SocketError::Kind::InvalidAddress, std::string(kInvalidIp)));
  if (text.find(':') == std::string_view::npos) {
    if (const auto octets = parse_v4(text)) return v4(*octets);
  } else if (const auto groups = parse_v6(text)) {
    return v6_groups(*groups);
  }
  return std::unexpected(SocketError::own(SocketError::Kind::InvalidAddress, std::string(kInvalidIp)));
}

std::array<std::uint8_t, 4> IpAddress::v4_octets() const {
  assert(is_v4());
  return {bytes_[0], bytes_[1], bytes_[2], bytes_[3]};
}

const std::array<std::uint8_t, 16>& IpAddress::v6_octets() const {
  assert(is_v6());
  return bytes_;
}

bool IpAddress::is_unspecified() const {
  for (const auto b : bytes_)
    if (b != 0) return false;
  return true;
}

bool IpAddress::is_loopback() const {
  return is_v4() ? bytes_[0] == 127 : *this == v6_loopback();
}

std::string IpAddress::to_string() const {
  if (is_v4()) return fmt::format("{}.{}.{}.{}", bytes_[0], bytes_[1], bytes_[2], bytes_[3]);

  bool mapped = bytes_[10] == 0xff && bytes_[11] == 0xff;
  for (std::size_t i = 0; i < 10; ++i) mapped = mapped && bytes_[i] == 0;
  if (mapped) return fmt::format("::ffff:{}.{}.{}.{}", bytes_[12], bytes_[13], bytes_[14], bytes_[15]);

  std::array<unsigned, 8> groups{};
  for (std::size_t i = 0; i < 8; ++i) groups[i] = unsigned(bytes_[2 * i]) << 8 | bytes_[2 * i + 1];
  // The first longest run of at least two zero groups becomes "::".
  std::size_t best_start = 8;
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  std::string text;
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      text += "::";
      i += best_length - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    text += fmt::format("{:x}", groups[i]);
  }
  return text;
}

}  // namespace brindlepot::net
