// Arbitrary bytes as a received frame payload: decode_frame must refuse or accept without
// crashing, leaking or recursing without bound, and whatever it accepts must encode again and
// decode to the same message with the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/wire/frame_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlepot::core;
  const auto decoded = decode_frame(std::span<const std::uint8_t>(data, size));
  if (!decoded) {
    (void)decoded.error().message();
    return 0;
  }
  const auto frame = encode_frame(*decoded);
  if (!frame) {
    if (frame.error().kind() == CoreError::Kind::FrameTooLarge) return 0;
    std::abort();
  }
  const auto again = decode_frame(std::string_view(*frame).substr(kFrameHeaderBytes));
  if (!again || !(*again == *decoded) || again->to_json() != decoded->to_json()) std::abort();
  return 0;
}
