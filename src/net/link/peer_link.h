#pragma once

#include <expected>
#include <memory>
#include <optional>

#include "core/base/channel.h"
#include "core/wire/message.h"
#include "core/base/named_thread.h"
#include "net/link/link_config.h"
#include "net/link/link_event.h"
#include "net/link/link_shared.h"
#include "net/link/link_status.h"
#include "net/net_error.h"
#include "net/sockets/socket_address.h"

namespace brindlepot::test {
struct PeerLinkPeer;
}  // namespace brindlepot::test

namespace brindlepot::net {

// Queues messages on the peer link for holders that outlive a call, such as the runtime's
// message sender (see PeerLink::send). After the link stopped, sends fail as they would then.
class LinkSender {
 public:
  explicit LinkSender(std::shared_ptr<LinkShared> shared) : shared_(std::move(shared)) {}

  std::expected<void, NetError> send(core::Message message) const { return shared_->send(std::move(message)); }

 private:
  std::shared_ptr<LinkShared> shared_;
};

// The runtime's handle of the control link to the one peer computer. Behind it run the threads
// "brindlepot-listener" (when a listen address is given) and "brindlepot-link" (the
// supervisor, which runs each session); they share one LinkShared. Not copyable; stopping or
// dropping the handle ends and joins the threads.
class PeerLink {
 public:
  // How long stop's wake-up connection to the listener may take.
  static constexpr std::chrono::milliseconds kListenerWakeTimeout{250};

  // Binds the listener and starts the threads; returns at once, before any connection exists.
  // A listener that cannot bind (its error keeps the system code, see is_address_in_use), a
  // queue capacity of 0 or a thread the system refuses is an error, and then nothing runs.
  // Without a session runner in the config, the real one (make_session_runner) runs sessions.
  static std::expected<PeerLink, NetError> start(LinkConfig config);

  PeerLink(PeerLink&&) noexcept = default;
  PeerLink& operator=(PeerLink&&) = delete;
  PeerLink(const PeerLink&) = delete;
  PeerLink& operator=(const PeerLink&) = delete;
  ~PeerLink();

  // Queues one message for the peer; any thread, never blocks on the network (see
  // LinkShared::send).
  std::expected<void, NetError> send(core::Message message) const { return shared_->send(std::move(message)); }
  LinkStatus status() const { return shared_->status(); }
  // Cuts the current session; the supervisor then ends it and reconnects.
  void drop_session() const { shared_->drop_session(); }
  // Ends every link thread and waits for them; any number of calls. A running session first
  // gets up to kGoodbyeTimeout to send the peer its Disconnect.
  void stop();

  // What the link's threads report; the runtime drains it without blocking.
  core::Receiver<LinkEvent>& events() { return *events_; }
  // Where the listener is bound, none when no listener runs.
  const std::optional<SocketAddress>& listen_address() const { return listen_address_; }
  LinkSender sender() const { return LinkSender(shared_); }
  // The link's counters, shared with whoever records or reads them beside it.
  const std::shared_ptr<core::Telemetry>& telemetry() const { return shared_->telemetry(); }
  // A session is up and past its handshake, so messages that need one can be sent.
  bool session_ready() const { return shared_->connected.load() && shared_->session_ready.load(); }

 private:
  friend struct test::PeerLinkPeer;

  PeerLink(std::shared_ptr<LinkShared> shared, core::Receiver<LinkEvent> events)
      : shared_(std::move(shared)), events_(std::move(events)) {}
  void wake_listener() const;

  std::shared_ptr<LinkShared> shared_;
  std::optional<core::Receiver<LinkEvent>> events_;
  std::optional<SocketAddress> listen_address_;
  core::NamedThread supervisor_;
  core::NamedThread listener_;
};

}  // namespace brindlepot::net
