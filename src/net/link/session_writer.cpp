#include "net/link/session_writer.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/base/unix_time.h"
#include "net/link/session_messages.h"

namespace brindlepot::net {

SessionWriter::SessionWriter(LinkShared& shared, SessionStream& stream, std::chrono::nanoseconds heartbeat_interval,
                             std::chrono::nanoseconds heartbeat_timeout)
    : shared_(shared),
      stream_(stream),
      interval_(std::chrono::duration_cast<core::Duration>(heartbeat_interval)),
      timeout_(std::chrono::duration_cast<core::Duration>(heartbeat_timeout)),
      next_heartbeat_(shared.clock().now() + interval_) {}

std::expected<SessionWriter::Pass, NetError> SessionWriter::pass() {
  if (!shared_.connected.load()) return Pass::Cut;
  if (shared_.silence() > timeout_) return std::unexpected(NetError::heartbeat_timeout());

  const core::Instant now = shared_.clock().now();
  if (now >= next_heartbeat_) {
    ++heartbeat_seq_;
    const core::msg::Heartbeat heartbeat{.seq = heartbeat_seq_, .sent_unix_us = core::unix_time_us(shared_.clock())};
    if (auto sent = write_message(stream_, heartbeat); !sent) return std::unexpected(std::move(sent.error()));
    // Missed heartbeats are not made up: the next is one interval after this one.
    next_heartbeat_ = now + interval_;
  }
  if (auto drained = drain(); !drained) return std::unexpected(std::move(drained.error()));
  return Pass::Continue;
}

std::expected<void, NetError> SessionWriter::drain() {
  while (auto message = shared_.pop_outbound()) {
    if (auto* motion = message->get_if<core::msg::MouseMotion>()) {
      motion->sent_at_us = core::unix_time_us(shared_.clock());
      shared_.telemetry()->record_motion_sent(motion->captured_at_us, motion->sent_at_us);
    } else if (auto* ack = message->get_if<core::msg::HeartbeatAck>()) {
      ack->ack_sent_unix_us = core::unix_time_us(shared_.clock());
    }
    if (auto sent = write_message(stream_, *message); !sent) return sent;
  }
  return {};
}

void SessionWriter::say_goodbye() {
  // What the runtime queued just before it stopped the link (releasing held inputs, say)
  // still goes out ahead of the goodbye.
  if (!drain()) return;
  (void)write_message(stream_, core::msg::Disconnect{.reason = std::string(kShuttingDownReason)});
}

core::Duration SessionWriter::wait_budget() const {
  const core::Instant now = shared_.clock().now();
  const core::Duration left = next_heartbeat_ > now ? next_heartbeat_ - now : core::Duration::zero();
  return std::clamp<core::Duration>(left, kMinWriterWait, kMaxWriterWait);
}

std::expected<void, NetError> run_writer(LinkShared& shared, SessionStream& stream,
                                         std::chrono::nanoseconds heartbeat_interval,
                                         std::chrono::nanoseconds heartbeat_timeout,
                                         const std::function<void()>& before_goodbye,
                                         const std::function<void()>& after_pass) {
  SessionWriter writer(shared, stream, heartbeat_interval, heartbeat_timeout);
  while (!shared.stopping.load()) {
    auto pass = writer.pass();
    if (!pass) return std::unexpected(std::move(pass.error()));
    if (*pass == SessionWriter::Pass::Cut) return {};
    if (after_pass) after_pass();
    if (shared.stopping.load()) break;
    shared.wait_outbound(writer.wait_budget());
  }
  if (before_goodbye) before_goodbye();
  writer.say_goodbye();
  return {};
}

}  // namespace brindlepot::net
