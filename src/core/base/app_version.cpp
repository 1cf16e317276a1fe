#include "core/base/app_version.h"

#include <array>

#include <fmt/format.h>

namespace brindlepot::core {
namespace {

constexpr std::uint32_t kMaxMajor = 4000;
constexpr std::uint32_t kMaxMinorOrPatch = 999;
constexpr VersionCode kLargestCode = kMaxMajor * 1'000'000u + kMaxMinorOrPatch * 1'000u + kMaxMinorOrPatch + 1u;

std::optional<std::uint32_t> version_part(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFF'FFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<VersionCode> pack_version(std::string_view text) {
  std::array<std::uint32_t, 3> parts{};
  std::size_t count = 0;
  for (;;) {
    const std::size_t dot = text.find('.');
    if (count == parts.size()) return std::nullopt;
    const auto part = version_part(text.substr(0, dot));
    if (!part) return std::nullopt;
    parts[count++] = *part;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  if (count != parts.size()) return std::nullopt;
  const auto [major, minor, patch] = parts;
  if (major > kMaxMajor || minor > kMaxMinorOrPatch || patch > kMaxMinorOrPatch) return std::nullopt;
  return major * 1'000'000u + minor * 1'000u + patch + 1u;
}

std::optional<std::string> unpack_version(VersionCode code) {
  if (code == kUnknownVersionCode || code > kLargestCode) return std::nullopt;
  const std::uint32_t value = code - 1;
  return fmt::format("{}.{}.{}", value / 1'000'000, value / 1'000 % 1'000, value % 1'000);
}

}  // namespace brindlepot::core
