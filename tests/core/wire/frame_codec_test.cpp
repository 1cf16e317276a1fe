#include "core/wire/frame_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace brindlepot::core {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> header_then(std::vector<std::uint8_t> header, std::string_view json) {
  header.insert(header.end(), json.begin(), json.end());
  return header;
}

TEST(FrameCodec, BigEndianLengthThenCompactJson) {
  const auto release = encode_frame(msg::ReleaseAllInputs{});
  ASSERT_TRUE(release.has_value());
  EXPECT_EQ(bytes_of(*release), header_then({0x00, 0x00, 0x00, 0x18}, R"({"t":"ReleaseAllInputs"})"));

  const auto ack = encode_frame(msg::ScreenAck{7, true});
  ASSERT_TRUE(ack.has_value());
  EXPECT_EQ(bytes_of(*ack), header_then({0x00, 0x00, 0x00, 41}, R"({"t":"ScreenAck","seq":7,"accepted":true})"));
}

TEST(FrameCodec, LengthUsesAllFourBytes) {
  const auto frame = encode_frame(msg::DictationText{1, std::string(16384, 'x')});
  ASSERT_TRUE(frame.has_value());
  const std::size_t length = frame->size() - kFrameHeaderBytes;
  const std::vector<std::uint8_t> bytes = bytes_of(*frame);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], (length >> 16) & 0xFF);
  EXPECT_EQ(bytes[2], (length >> 8) & 0xFF);
  EXPECT_EQ(bytes[3], length & 0xFF);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.end()),
            bytes_of(Message(msg::DictationText{1, std::string(16384, 'x')}).to_json()));
}

TEST(FrameCodec, PayloadOfExactlyEightMebibytesIsTheLargest) {
  // Disconnect's reason has no limit of its own, so only the frame bounds it.
  const std::size_t envelope = Message(msg::Disconnect{""}).to_json().size();
  const std::size_t fitting = kMaxFrameBytes - envelope;

  const auto largest = encode_frame(msg::Disconnect{std::string(fitting, 'r')});
  ASSERT_TRUE(largest.has_value());
  EXPECT_EQ(largest->size(), kMaxFrameBytes + 4);
  EXPECT_EQ(std::vector<std::uint8_t>(largest->begin(), largest->begin() + 4),
            (std::vector<std::uint8_t>{0x00, 0x80, 0x00, 0x00}));

  const auto too_large = encode_frame(msg::Disconnect{std::string(fitting + 1, 'r')});
  ASSERT_FALSE(too_large.has_value());
  EXPECT_EQ(too_large.error(), CoreError(CoreError::FrameTooLarge{8388609, 8388608}));
  EXPECT_EQ(too_large.error().message(), "frame too large: 8388609 bytes exceeds the 8388608 byte limit");
}

TEST(FrameCodec, EscapesCountTowardsTheLimit) {
  // 1 MiB of control characters is a valid clipboard text whose JSON is six times as long.
  const auto frame = encode_frame(msg::ClipboardText{1, "o", "s", std::string(kMaxClipboardBytes, '\x01')});
  ASSERT_TRUE(frame.has_value());
  EXPECT_GT(frame->size(), 6 * kMaxClipboardBytes);
}

TEST(FrameCodec, ValidationFailureIsReturnedUnchanged) {
  const auto clipboard = encode_frame(msg::ClipboardText{1, "o", "s", std::string(kMaxClipboardBytes + 1, 'c')});
  ASSERT_FALSE(clipboard.has_value());
  EXPECT_EQ(clipboard.error(), CoreError(CoreError::ClipboardTooLarge{1048577, 1048576}));

  const auto dictation = encode_frame(msg::DictationLevel{1, 101});
  ASSERT_FALSE(dictation.has_value());
  EXPECT_EQ(dictation.error(), CoreError(CoreError::InvalidDictation{}));

  const auto scroll = encode_frame(msg::Scroll{0.0, std::numeric_limits<double>::quiet_NaN()});
  ASSERT_FALSE(scroll.has_value());
  EXPECT_EQ(scroll.error(), CoreError(CoreError::InvalidMotionDatagram{}));
}

}  // namespace
}  // namespace brindlepot::core
