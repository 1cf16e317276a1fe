#include "core/frame_codec.h"

#include <string>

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

}  // namespace brindlepot::core
