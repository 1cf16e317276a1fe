#include "core/wire/frame_codec.h"

#include <string>

#include "core/wire/message_reader.h"

namespace brindlepot::core {

namespace {

// Room for the JSON of every input and status message, so the frame is allocated once.
constexpr std::size_t kUsualFrameBytes = 256;

}  // namespace

std::expected<std::string, CoreError> encode_frame(const Message& message) {
  if (auto valid = message.validate(); !valid) return std::unexpected(std::move(valid.error()));

  // The JSON goes straight in behind the header, which is filled in once its length is known.
  std::string frame;
  frame.reserve(kUsualFrameBytes);
  frame.resize(kFrameHeaderBytes);
  message.write_json(frame);
  const std::size_t length = frame.size() - kFrameHeaderBytes;
  if (length > kMaxFrameBytes) return std::unexpected(CoreError::FrameTooLarge{length, kMaxFrameBytes});

  frame[0] = static_cast<char>(static_cast<std::uint8_t>(length >> 24));
  frame[1] = static_cast<char>(static_cast<std::uint8_t>(length >> 16));
  frame[2] = static_cast<char>(static_cast<std::uint8_t>(length >> 8));
  frame[3] = static_cast<char>(static_cast<std::uint8_t>(length));
  return frame;
}

std::expected<Message, CoreError> decode_frame(std::span<const std::uint8_t> payload) {
  return decode_frame(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
}

std::expected<Message, CoreError> decode_frame(std::string_view payload) {
  if (payload.size() > kMaxFrameBytes) return std::unexpected(CoreError::FrameTooLarge{payload.size(), kMaxFrameBytes});
  auto message = read_message(payload);
  if (!message) return std::unexpected(CoreError(std::move(message.error())));
  if (auto valid = message->validate(); !valid) return std::unexpected(std::move(valid.error()));
  return std::move(*message);
}

}  // namespace brindlepot::core
