#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/base/clock.h"
#include "core/base/core_error.h"
#include "core/wire/message.h"
#include "core/wire/message_values.h"
#include "core/wire/outbound_queue.h"
#include "core/control/telemetry.h"
#include "net/link/link_event.h"
#include "net/link/link_status.h"
#include "net/link/motion_channel.h"
#include "net/net_error.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {

// Who the peer of a starting session is.
struct SessionPeer {
  std::string device_id;
  std::string device_name;
  core::Platform platform = core::Platform::Windows;
  std::optional<SocketAddress> addr;
  bool inbound = false;
};

// The state the peer link's handle, its threads and the runtime's message sender share; it
// lives as long as its last holder. Five locks guard it, each held briefly and never two at
// once: the "outbound mutex" (queue and `outbound_ready`), the "status mutex", the "last_rx
// mutex", the "realtime mutex" and the "active stream mutex". The three flags are atomics.
class LinkShared {
 public:
  LinkShared(std::uint64_t queue_capacity, const core::Clock& clock, LinkEventSender events);
  LinkShared(const LinkShared&) = delete;
  LinkShared& operator=(const LinkShared&) = delete;

  // A session is established.
  std::atomic<bool> connected{false};
  // Session-level messages may be queued (set and cleared together with `connected`).
  std::atomic<bool> session_ready{false};
  // The link is stopping; set once, never cleared.
  std::atomic<bool> stopping{false};

  const core::Clock& clock() const { return clock_; }
  // The program's one motion and heartbeat statistics.
  const std::shared_ptr<core::Telemetry>& telemetry() const { return telemetry_; }
  LinkEventSender& events() { return events_; }

  // Queues one message for the peer from any thread, without touching the network. Validation
  // comes first; session-level kinds are refused with NotPaired until a session is ready;
  // motion goes to an active real-time channel when there is one, else to the queue (where it
  // merges with motion waiting at the tail, or is dropped silently when the queue is full).
  std::expected<void, NetError> send(core::Message message);

  // A copy for display.
  LinkStatus status();

  // Cuts the current session, if any: clears the flags, shuts the active stream down (which
  // ends every clone of the connection) and wakes the writer.
  void drop_session();

  // Wakes the writer and waits at most `timeout` for the running session to end (`connected`
  // cleared); returns at once when no session runs. True when no session runs any more.
  bool await_session_end(core::Duration timeout);

  // Marks the session established: sets `connected` and `session_ready`, resets the
  // telemetry, refreshes last_rx, writes the status (Connected, the peer, no last_error) and
  // posts Connected.
  void begin_session(const SessionPeer& peer);

  // --- The outbound queue, under the "outbound mutex".
  // Pushes and wakes the writer; a push error wakes nobody.
  std::expected<void, core::CoreError> push_outbound(core::Message message);
  std::optional<core::Message> pop_outbound();
  // Waits on `outbound_ready` at most `timeout` unless a message is already waiting; returns
  // whether one is waiting.
  bool wait_outbound(core::Duration timeout);
  // Discards every waiting message (the counters stay).
  void clear_outbound();

  // --- last_rx, under the "last_rx mutex": when the last inbound message was decoded.
  void touch_last_rx();
  // How long the peer has been silent (zero when last_rx is in the future).
  core::Duration silence() const;

  // --- The real-time slot, under the "realtime mutex".
  void set_realtime(std::shared_ptr<MotionChannel> channel);
  std::shared_ptr<MotionChannel> take_realtime();

  // --- The active stream, under the "active stream mutex": a clone of the session's socket.
  // Replacing a stream closes the previous one.
  void set_active_stream(TcpStream stream);
  std::optional<TcpStream> take_active_stream();

  // --- The status record, under the "status mutex". `edit` must not take another link lock.
  template <class Edit>
  void edit_status(Edit&& edit) {
    std::lock_guard lock(status_mutex_);
    edit(status_);
  }
  LinkStatusRecord status_record() const;
  void set_state(ConnectionState state);
  void set_last_error(std::string text);

  // --- Posting to the runtime.
  // The link's own events: never wait, never refused for the channel's bound. False when the
  // runtime is gone.
  bool post_event(LinkEvent event) { return events_.post(std::move(event)); }
  // A message from the peer, for the reader: waits while the runtime's channel is full (so TCP
  // flow control slows the peer) and watches `stopping` and `connected` meanwhile. False when
  // the reader should end: the runtime is gone, the link is stopping or the session was cut.
  bool post_peer_message(core::Message message);
  // Where the real-time channel's task posts received motion (with try_post: it never blocks).
  LinkEventSender event_sender() const { return events_; }

 private:
  const core::Clock& clock_;
  std::shared_ptr<core::Telemetry> telemetry_;
  LinkEventSender events_;

  mutable std::mutex outbound_mutex_;
  std::condition_variable outbound_ready_;
  core::OutboundQueue queue_;

  mutable std::mutex status_mutex_;
  LinkStatusRecord status_;

  mutable std::mutex last_rx_mutex_;
  core::Instant last_rx_;

  mutable std::mutex realtime_mutex_;
  std::shared_ptr<MotionChannel> realtime_;

  mutable std::mutex active_stream_mutex_;
  std::optional<TcpStream> active_stream_;
};

}  // namespace brindlepot::net
