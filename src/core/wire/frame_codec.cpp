#include "core/wire/frame_codec.h"

#include <string>

#include "core/wire/message_reader.h"

namespace brindlepot::core {

std::expected<std::vector<std::uint8_t>, CoreError> encode_frame(const Message& message) {
  if (auto valid = message.validate(); !valid) return std::unexpected(std::move(valid.error()));

  std::string json;
  json.reserve(128);
  message.write_json(json);
  const std::size_t length = json.size();
  if (length > kMaxFrameBytes) return std::unexpected(CoreError::FrameTooLarge{length, kMaxFrameBytes});

  std::vector<std::uint8_t> frame;
  frame.reserve(kFrameHeaderBytes + length);
  frame.push_back(static_cast<std::uint8_t>(length >> 24));
  frame.push_back(static_cast<std::uint8_t>(length >> 16));
  frame.push_back(static_cast<std::uint8_t>(length >> 8));
  frame.push_back(static_cast<std::uint8_t>(length));
  frame.insert(frame.end(), json.begin(), json.end());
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
