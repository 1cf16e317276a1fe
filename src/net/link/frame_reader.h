#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "core/base/core_error.h"
#include "core/wire/frame_codec.h"
#include "net/link/session_stream.h"

namespace brindlepot::net {

using core::kMaxFrameBytes;

// Reads the next frame (4-byte big-endian length, then the payload) from a reading stream and
// returns its payload, or none when the connection ended cleanly between frames. An end inside
// a frame, a payload over 8 MiB and the stream's own errors are CoreError Io or FrameTooLarge.
std::expected<std::optional<std::vector<std::uint8_t>>, core::CoreError> read_frame(SessionStream& stream);

}  // namespace brindlepot::net
