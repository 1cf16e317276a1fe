#include "net/link/session_messages.h"

#include <string>

#include "core/wire/frame_codec.h"
#include "net/link/frame_reader.h"

namespace brindlepot::net {

std::expected<void, NetError> write_message(SessionStream& stream, const core::Message& message) {
  auto frame = core::encode_frame(message);
  if (!frame) return std::unexpected(NetError::core(frame.error()));
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(frame->data()), frame->size());
  if (auto written = stream.write(bytes); !written) return std::unexpected(NetError(std::move(written.error())));
  if (auto flushed = stream.flush(); !flushed) return std::unexpected(NetError(std::move(flushed.error())));
  return {};
}

std::expected<core::Message, NetError> read_message(SessionStream& stream) {
  auto frame = read_frame(stream);
  if (!frame) return std::unexpected(NetError::core(frame.error()));
  if (!frame->has_value()) return std::unexpected(NetError::closed(std::string(kPeerClosedDuringHandshake)));
  auto message = core::decode_frame(std::span<const std::uint8_t>(**frame));
  if (!message) return std::unexpected(NetError::core(message.error()));
  return std::move(*message);
}

std::expected<PeerHello, NetError> expect_message(SessionStream& stream, std::string_view proven_device_id) {
  auto message = read_message(stream);
  if (!message) return std::unexpected(std::move(message.error()));
  return check_peer_hello(*message, proven_device_id);
}

}  // namespace brindlepot::net
