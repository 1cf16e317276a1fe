#include "core/base/ip_address.h"

#include <fmt/format.h>

#include <cassert>
#include <vector>

#include "core/base/hex.h"

namespace brindlepot::core {
namespace {

// Reads "a.b.c.d" exactly; each octet 1-3 digits, at most 255, no leading zero.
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
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3) {
      value = value * 10 + static_cast<unsigned>(text[pos] - '0');
      ++pos;
    }
    const std::size_t length = pos - start;
    if (length == 0 || value > 255 || (length > 1 && text[start] == '0')) return std::nullopt;
    octets[i] = static_cast<std::uint8_t>(value);
  }
  if (pos != text.size()) return std::nullopt;
  return octets;
}

// Reads colon-separated groups ("1:2:3", possibly empty) into segments, the last one or two
// possibly from a dotted IPv4 tail when `allow_v4_tail`. Returns false on any syntax error.
bool parse_groups(std::string_view text, bool allow_v4_tail, std::vector<std::uint16_t>& out) {
  if (text.empty()) return true;
  std::size_t pos = 0;
  while (true) {
    const std::size_t colon = text.find(':', pos);
    const std::string_view group =
        text.substr(pos, colon == std::string_view::npos ? std::string_view::npos : colon - pos);
    if (colon == std::string_view::npos && allow_v4_tail && group.find('.') != std::string_view::npos) {
      const auto v4 = parse_v4(group);
      if (!v4) return false;
      out.push_back(static_cast<std::uint16_t>(((*v4)[0] << 8) | (*v4)[1]));
      out.push_back(static_cast<std::uint16_t>(((*v4)[2] << 8) | (*v4)[3]));
      return true;
    }
    if (group.empty() || group.size() > 4) return false;
    unsigned value = 0;
    for (const char c : group) {
      const int digit = hex_digit_value(c);
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    out.push_back(static_cast<std::uint16_t>(value));
    if (colon == std::string_view::npos) return true;
    pos = colon + 1;
  }
}

std::optional<IpAddress> parse_v6(std::string_view text) {
  std::vector<std::uint16_t> head;
  std::vector<std::uint16_t> tail;
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    if (!parse_groups(text, true, head) || head.size() != 8) return std::nullopt;
  } else {
    const std::string_view before = text.substr(0, gap);
    const std::string_view after = text.substr(gap + 2);
    if (after.find("::") != std::string_view::npos) return std::nullopt;
    if (!parse_groups(before, false, head) || !parse_groups(after, true, tail)) return std::nullopt;
    // "::" stands for at least one zero group.
    if (head.size() + tail.size() > 7) return std::nullopt;
  }
  std::array<std::uint8_t, 16> bytes{};
  const auto put = [&bytes](std::size_t index, std::uint16_t segment) {
    bytes[2 * index] = static_cast<std::uint8_t>(segment >> 8);
    bytes[2 * index + 1] = static_cast<std::uint8_t>(segment & 0xff);
  };
  for (std::size_t i = 0; i < head.size(); ++i) put(i, head[i]);
  for (std::size_t i = 0; i < tail.size(); ++i) put(8 - tail.size() + i, tail[i]);
  return IpAddress::v6(bytes);
}

void append_groups(std::string& out, const std::array<std::uint16_t, 8>& segments, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out.push_back(':');
    out += fmt::format("{:x}", segments[i]);
  }
}

}  // namespace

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

bool IpAddress::is_loopback() const { return is_v4() ? bytes_[0] == 127 : *this == v6_loopback(); }

std::array<std::uint16_t, 8> IpAddress::v6_segments() const {
  std::array<std::uint16_t, 8> segments{};
  for (std::size_t i = 0; i < 8; ++i) {
    segments[i] = static_cast<std::uint16_t>((bytes_[2 * i] << 8) | bytes_[2 * i + 1]);
  }
  return segments;
}

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
  if (const auto v4 = parse_v4(text)) return IpAddress::v4((*v4)[0], (*v4)[1], (*v4)[2], (*v4)[3]);
  return parse_v6(text);
}

std::string IpAddress::to_string() const {
  const auto& b = bytes_;
  if (is_v4()) return fmt::format("{}.{}.{}.{}", b[0], b[1], b[2], b[3]);
  const auto segments = v6_segments();
  if (segments[0] == 0 && segments[1] == 0 && segments[2] == 0 && segments[3] == 0 && segments[4] == 0 &&
      segments[5] == 0xffff) {
    return fmt::format("::ffff:{}.{}.{}.{}", b[12], b[13], b[14], b[15]);
  }
  std::size_t best_start = 0;
  std::size_t best_length = 0;
  for (std::size_t i = 0; i < 8;) {
    if (segments[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && segments[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  std::string out;
  if (best_length > 1) {
    append_groups(out, segments, 0, best_start);
    out += "::";
    append_groups(out, segments, best_start + best_length, 8);
  } else {
    append_groups(out, segments, 0, 8);
  }
  return out;
}

}  // namespace brindlepot::core
