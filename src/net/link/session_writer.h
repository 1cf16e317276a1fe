#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>

#include "core/base/clock.h"
#include "net/link/link_shared.h"
#include "net/net_error.h"
#include "net/link/session_stream.h"

namespace brindlepot::net {

// How long the goodbye at stop may take: the writer's last writes are bounded by it, and
// PeerLink::stop waits that long for the session to end before it cuts the connection.
inline constexpr std::chrono::milliseconds kGoodbyeTimeout{250};
// The writer never waits longer than this for queued messages, nor less than kMinWriterWait.
inline constexpr std::chrono::milliseconds kMaxWriterWait{50};
inline constexpr std::chrono::milliseconds kMinWriterWait{1};
// The reason of the goodbye the writer sends when the link stops.
inline constexpr std::string_view kShuttingDownReason = "shutting down";

// The writing half of a session, on the supervisor thread: heartbeats, the silence check and the
// outbound queue onto the wire. Driven pass by pass (run_writer loops; tests step it).
class SessionWriter {
 public:
  SessionWriter(LinkShared& shared, SessionStream& stream, std::chrono::nanoseconds heartbeat_interval,
                std::chrono::nanoseconds heartbeat_timeout);

  enum class Pass { Continue, Cut };

  // One pass: Cut (nothing sent) when the session was dropped; HeartbeatTimeout when the peer
  // has been silent longer than the time-out; otherwise a heartbeat when one is due, then every
  // queued message in order, motion stamped with its send time and acknowledgements with theirs.
  // A failed write is returned.
  std::expected<Pass, NetError> pass();
  // Writes everything still queued, then Disconnect "shutting down"; failures end it quietly.
  void say_goodbye();
  // How long to wait for queued messages before the next pass: the time to the next heartbeat,
  // within [kMinWriterWait, kMaxWriterWait].
  core::Duration wait_budget() const;

  std::uint64_t heartbeats_sent() const { return heartbeat_seq_; }

 private:
  std::expected<void, NetError> drain();

  LinkShared& shared_;
  SessionStream& stream_;
  core::Duration interval_;
  core::Duration timeout_;
  core::Instant next_heartbeat_;
  std::uint64_t heartbeat_seq_ = 0;
};

// The writer loop of a session: passes, each followed by a wait for queued messages, until the
// session is dropped (nothing, without a goodbye), the link stops (`before_goodbye`, then the
// goodbye; nothing) or a pass fails (its error). `after_pass`, when given, runs after every
// pass that goes on; it must not wait.
std::expected<void, NetError> run_writer(LinkShared& shared, SessionStream& stream,
                                         std::chrono::nanoseconds heartbeat_interval,
                                         std::chrono::nanoseconds heartbeat_timeout,
                                         const std::function<void()>& before_goodbye = {},
                                         const std::function<void()>& after_pass = {});

}  // namespace brindlepot::net
