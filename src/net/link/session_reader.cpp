#include "net/link/session_reader.h"

#include <string>
#include <system_error>
#include <utility>

#include "core/wire/frame_codec.h"
#include "core/base/log.h"
#include "core/base/unix_time.h"
#include "core/base/utf8.h"
#include "net/link/frame_reader.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::net {
namespace {

constexpr std::string_view kTarget = "brindlepot_net::link";

bool is_read_timeout(const core::CoreError& error) {
  const auto* io = error.get_if<core::CoreError::Io>();
  return io != nullptr && io->error.category() == std::system_category() && is_timed_out_code(io->error.value());
}

void answer_heartbeat(LinkShared& shared, const core::msg::Heartbeat& heartbeat) {
  // The writer stamps ack_sent_unix_us as it sends the answer. An answer that does not fit a
  // full queue is dropped: the peer only misses one clock sample.
  (void)shared.push_outbound(core::msg::HeartbeatAck{.seq = heartbeat.seq,
                                                     .sent_unix_us = heartbeat.sent_unix_us,
                                                     .received_unix_us = core::unix_time_us(shared.clock()),
                                                     .ack_sent_unix_us = 0});
}

void take_clock_sample(LinkShared& shared, const core::msg::HeartbeatAck& ack) {
  const core::ClockSample sample = core::clock_sample_from_heartbeat(
      ack.sent_unix_us, ack.received_unix_us, ack.ack_sent_unix_us, core::unix_time_us(shared.clock()));
  shared.telemetry()->record_clock_sample(sample.offset_us, sample.rtt_us);
  const std::uint64_t round_trip_ms = sample.rtt_us / 1000 + (sample.rtt_us % 1000 != 0 ? 1 : 0);
  shared.edit_status([round_trip_ms](LinkStatusRecord& record) { record.round_trip_ms = round_trip_ms; });
}

}  // namespace

ReaderEnd read_one(SessionStream& stream, LinkShared& shared) {
  auto frame = read_frame(stream);
  if (!frame) {
    // After the session was cut, the failure is only the cut itself.
    if (!shared.connected.load()) return ReaderEnd::Cut;
    const std::string text = frame.error().message();
    core::log::debug(kTarget, "read failed", {{"error", text}});
    shared.set_last_error(text);
    return is_read_timeout(frame.error()) ? ReaderEnd::TimedOut : ReaderEnd::ReadFailed;
  }
  if (!frame->has_value()) {
    core::log::debug(kTarget, "peer closed the connection");
    return ReaderEnd::PeerClosed;
  }
  auto decoded = core::decode_frame(std::span<const std::uint8_t>(**frame));
  if (!decoded) {
    const std::string text = decoded.error().message();
    core::log::warn(kTarget, "dropping an undecodable frame", {{"error", text}});
    shared.set_last_error(text);
    return ReaderEnd::Undecodable;
  }

  shared.touch_last_rx();
  core::Message& message = *decoded;
  if (const auto* motion = message.get_if<core::msg::MouseMotion>()) {
    shared.telemetry()->record_motion_arrival(motion->captured_at_us, motion->sent_at_us,
                                              core::unix_time_us(shared.clock()));
  } else if (const auto* heartbeat = message.get_if<core::msg::Heartbeat>()) {
    answer_heartbeat(shared, *heartbeat);
    return ReaderEnd::Reading;
  } else if (const auto* ack = message.get_if<core::msg::HeartbeatAck>()) {
    take_clock_sample(shared, *ack);
    return ReaderEnd::Reading;
  } else if (const auto* goodbye = message.get_if<core::msg::Disconnect>()) {
    // The peer's own words reach the log and the runtime, so they are cut like any quoted value.
    std::string reason = core::cut_utf8_chars(goodbye->reason, core::kQuotedTextChars);
    core::log::info(kTarget, "peer asked to disconnect", {{"reason", reason}});
    shared.post_event(LinkEvent::Disconnected{.reason = std::move(reason), .retryable = true});
    return ReaderEnd::PeerDisconnected;
  }
  if (!shared.post_peer_message(std::move(message))) {
    return shared.connected.load() && !shared.stopping.load() ? ReaderEnd::RuntimeGone : ReaderEnd::Cut;
  }
  return ReaderEnd::Reading;
}

ReaderEnd run_reader(SessionStream& stream, LinkShared& shared) {
  ReaderEnd end = ReaderEnd::Cut;
  while (shared.connected.load()) {
    end = read_one(stream, shared);
    if (end != ReaderEnd::Reading) break;
  }
  if (end == ReaderEnd::Reading) end = ReaderEnd::Cut;
  // While the link stops, the writer is saying goodbye on this connection and the session is
  // cut right after it; cutting it here would swallow the goodbye.
  if (!shared.stopping.load()) shared.drop_session();
  return end;
}

}  // namespace brindlepot::net
