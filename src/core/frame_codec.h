#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "core/core_error.h"
#include "core/message.h"

// The frame of the reliable channel: a 4-byte big-endian payload length, then the payload, one
// message as compact JSON. Pure: no state, no I/O, callable from any thread.
namespace brindlepot::core {

// The largest payload, 8 MiB; the 4 length bytes are not counted.
inline constexpr std::size_t kMaxFrameBytes = 8388608;
inline constexpr std::size_t kFrameHeaderBytes = 4;

// Validates the message, writes its JSON and returns the whole frame (header and payload) as one
// buffer. Fails with the validation error unchanged, or FrameTooLarge {got, max} when the JSON
// is longer than kMaxFrameBytes; nothing is written then.
std::expected<std::vector<std::uint8_t>, CoreError> encode_frame(const Message& message);

}  // namespace brindlepot::core
