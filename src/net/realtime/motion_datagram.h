#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "core/base/core_error.h"
#include "net/link/motion_channel.h"

namespace brindlepot::net {

// The 52-byte real-time datagram: "QZM2", four big-endian u64 (handoff sequence, sequence,
// capture stamp, send stamp) and the two deltas as big-endian IEEE 754 binary64.
class MotionDatagram {
 public:
  static constexpr std::size_t kSize = 52;
  static constexpr std::array<std::uint8_t, 4> kMagic = {'Q', 'Z', 'M', '2'};

  using Bytes = std::array<std::uint8_t, kSize>;

  // The sample's own sent_at_us is replaced by `sent_at_us`, the moment of sending.
  static Bytes encode(const core::msg::MouseMotion& sample, std::uint64_t sent_at_us);

  // Refuses anything but 52 bytes that start with the magic and carry finite deltas.
  static std::expected<core::msg::MouseMotion, core::CoreError> decode(std::span<const std::uint8_t> bytes);
};

}  // namespace brindlepot::net
