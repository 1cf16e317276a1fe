#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/base/core_error.h"
#include "core/wire/message.h"

// The frame of the reliable channel: a 4-byte big-endian payload length, then the payload, one
// message as compact JSON. Pure: no state, no I/O, callable from any thread.
namespace brindlepot::core {

// The largest payload, 8 MiB; the 4 length bytes are not counted.
inline constexpr std::size_t kMaxFrameBytes = 8388608;
inline constexpr std::size_t kFrameHeaderBytes = 4;

// Validates the message, writes its JSON and returns the whole frame (header and payload) as one
// buffer of bytes. Fails with the validation error unchanged, or FrameTooLarge {got, max} when
// the JSON is longer than kMaxFrameBytes; nothing is written then.
std::expected<std::string, CoreError> encode_frame(const Message& message);

// Turns one received payload (without its length prefix) into a checked message. A payload
// longer than kMaxFrameBytes fails with FrameTooLarge {got, max} before any reading. A payload
// that is not exactly one message (blanks around it allowed) fails with Serialization carrying
// the reader's error; a message that reads but breaks a limit fails with Message::validate's
// error and is discarded.
std::expected<Message, CoreError> decode_frame(std::span<const std::uint8_t> payload);
std::expected<Message, CoreError> decode_frame(std::string_view payload);

}  // namespace brindlepot::core
