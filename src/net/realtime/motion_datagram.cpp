#include "net/realtime/motion_datagram.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace brindlepot::net {
namespace {

void put_u64(std::uint8_t* out, std::uint64_t value) {
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<std::uint8_t>(value & 0xff);
    value >>= 8;
  }
}

std::uint64_t get_u64(const std::uint8_t* in) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | in[i];
  return value;
}

}  // namespace

MotionDatagram::Bytes MotionDatagram::encode(const core::msg::MouseMotion& sample, std::uint64_t sent_at_us) {
  Bytes out{};
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  put_u64(&out[4], sample.handoff_sequence);
  put_u64(&out[12], sample.sequence);
  put_u64(&out[20], sample.captured_at_us);
  put_u64(&out[28], sent_at_us);
  put_u64(&out[36], std::bit_cast<std::uint64_t>(sample.target_dx));
  put_u64(&out[44], std::bit_cast<std::uint64_t>(sample.target_dy));
  return out;
}

std::expected<core::msg::MouseMotion, core::CoreError> MotionDatagram::decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return std::unexpected(core::CoreError::InvalidMotionDatagram{});
  }
  const double dx = std::bit_cast<double>(get_u64(&bytes[36]));
  const double dy = std::bit_cast<double>(get_u64(&bytes[44]));
  if (!std::isfinite(dx) || !std::isfinite(dy)) return std::unexpected(core::CoreError::InvalidMotionDatagram{});
  return core::msg::MouseMotion{
      .handoff_sequence = get_u64(&bytes[4]),
      .sequence = get_u64(&bytes[12]),
      .captured_at_us = get_u64(&bytes[20]),
      .sent_at_us = get_u64(&bytes[28]),
      .target_dx = dx,
      .target_dy = dy,
  };
}

}  // namespace brindlepot::net
