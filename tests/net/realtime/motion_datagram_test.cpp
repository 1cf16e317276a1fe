#include "net/realtime/motion_datagram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace brindlepot::net {
namespace {

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

const core::msg::MouseMotion kSample{
    .handoff_sequence = 0x0102030405060708,
    .sequence = 0x1112131415161718,
    .captured_at_us = 0x2122232425262728,
    .sent_at_us = 0x4142434445464748,  // replaced by the send time
    .target_dx = 1.5,
    .target_dy = -2.25,
};

TEST(MotionDatagram, EncodesByteForByte) {
  const auto bytes = MotionDatagram::encode(kSample, 0x3132333435363738);
  EXPECT_EQ(hex(bytes),
            "515a4d32"
            "0102030405060708"
            "1112131415161718"
            "2122232425262728"
            "3132333435363738"
            "3ff8000000000000"
            "c002000000000000");
}

TEST(MotionDatagram, DecodesWhatItEncodedWithTheSendTime) {
  core::msg::MouseMotion sample = kSample;
  sample.target_dx = -0.0;
  sample.target_dy = std::numeric_limits<double>::denorm_min();
  const auto decoded = MotionDatagram::decode(MotionDatagram::encode(sample, 77));
  ASSERT_TRUE(decoded.has_value());
  core::msg::MouseMotion expected = sample;
  expected.sent_at_us = 77;
  EXPECT_EQ(*decoded, expected);
  EXPECT_TRUE(std::signbit(decoded->target_dx));
}

TEST(MotionDatagram, RefusesWrongLengthMagicAndNonFiniteDeltas) {
  const auto good = MotionDatagram::encode(kSample, 1);
  auto with_delta = [&](std::size_t offset, double value) {
    core::msg::MouseMotion sample = kSample;
    (offset == 36 ? sample.target_dx : sample.target_dy) = value;
    return MotionDatagram::encode(sample, 1);
  };
  auto with_magic = [&](char last) {
    auto bytes = good;
    bytes[3] = static_cast<std::uint8_t>(last);
    return bytes;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"51 bytes", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"53 bytes", [&] {
         std::vector<std::uint8_t> v(good.begin(), good.end());
         v.push_back(0);
         return v;
       }()},
      {"empty", {}},
      {"magic QZM1", [&] { auto b = with_magic('1'); return std::vector<std::uint8_t>(b.begin(), b.end()); }()},
      {"NaN dx", [&] { auto b = with_delta(36, nan); return std::vector<std::uint8_t>(b.begin(), b.end()); }()},
      {"+inf dy", [&] { auto b = with_delta(44, inf); return std::vector<std::uint8_t>(b.begin(), b.end()); }()},
      {"-inf dx", [&] { auto b = with_delta(36, -inf); return std::vector<std::uint8_t>(b.begin(), b.end()); }()},
  };
  for (const Case& c : cases) {
    const auto decoded = MotionDatagram::decode(c.bytes);
    ASSERT_FALSE(decoded.has_value()) << c.name;
    EXPECT_EQ(decoded.error().kind(), core::CoreError::Kind::InvalidMotionDatagram) << c.name;
  }
}

}  // namespace
}  // namespace brindlepot::net
