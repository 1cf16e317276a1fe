/*
 * Starts and stops the threads behind a PeerLink. start binds the listener on the caller's thread,
 * then spawns the listener thread and after it the supervisor; both work on the LinkShared that
 * the handle also holds, and a SocketHandover links the two when there is a listener. stop keeps a
 * fixed order: raise the stopping flag, give the session time to end, cut it, wake the listener,
 * then join.
 */
#include "net/link/peer_link.h"

#include <string>
#include <system_error>
#include <utility>

#include "net/link/listener.h"
#include "net/link/session_runner.h"
#include "net/link/session_writer.h"
#include "net/link/supervisor.h"
#include "net/sockets/tcp_listener.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {
namespace {

NetError spawn_error(std::string_view what, const std::error_code& code) {
  return NetError::io(code, std::string(what) + ": " + code.message());
}

}  // namespace

std::expected<PeerLink, NetError> PeerLink::start(LinkConfig config) {
  if (config.queue_capacity == 0) return std::unexpected(NetError::config("queue capacity must be positive"));
  if (!config.run_session) config.run_session = make_session_runner();

  auto [sender, receiver] = core::make_channel<LinkEvent>(LinkEventSender::kPeerEventCapacity);
  auto shared = std::make_shared<LinkShared>(config.queue_capacity, *config.clock, LinkEventSender(std::move(sender)));
  // The handle exists before either thread does, so an early return below destroys it and its
  // destructor runs stop.
  PeerLink link(shared, std::move(receiver));

  std::shared_ptr<SocketHandover> handover;
  if (config.listen_addr) {
    auto listener = TcpListener::bind(*config.listen_addr);
    if (!listener) return std::unexpected(NetError(listener.error()));
    auto bound = listener->local_address();
    if (!bound) return std::unexpected(NetError(bound.error()));
    // Asked of the socket, not copied from the config: a configured port 0 lets the system pick
    // the port, and wake_listener needs the real one.
    link.listen_address_ = *bound;
    handover = std::make_shared<SocketHandover>();
    auto thread = core::NamedThread::spawn(
        "brindlepot-listener",
        [listener = std::move(*listener),
         arrivals = InboundHandshakes(config.identity, config.handshake_timeout, *config.clock), handover,
         shared]() mutable {
          run_listener(std::move(listener), std::move(arrivals), std::move(handover), std::move(shared));
        });
    if (!thread) return std::unexpected(spawn_error("spawn listener thread", thread.error()));
    link.listener_ = std::move(*thread);
  }

  auto thread = core::NamedThread::spawn(
      "brindlepot-link", [config = std::move(config), shared, handover]() mutable {
        run_supervisor(std::move(config), std::move(shared), std::move(handover));
      });
  if (!thread) {
    if (handover) handover->close();
    return std::unexpected(spawn_error("spawn supervisor thread", thread.error()));  // the handle stops the listener
  }
  link.supervisor_ = std::move(*thread);
  return link;
}

PeerLink::~PeerLink() { stop(); }

void PeerLink::stop() {
  // A moved-from handle holds no LinkShared, so its destructor has nothing to stop.
  if (!shared_) return;
  // Raised before the cut, since drop_session by itself leaves the supervisor to reconnect.
  shared_->stopping.store(true);
  // A running session's writer says goodbye first; only then, or once that took too long, is the
  // connection cut.
  shared_->await_session_end(kGoodbyeTimeout);
  shared_->drop_session();
  if (listener_.joinable()) wake_listener();
  supervisor_.join();
  listener_.join();
}

void PeerLink::wake_listener() const {
  if (!listen_address_) return;
  const core::IpAddress& bound = listen_address_->ip();
  // An unspecified address stands for all interfaces and is no target to dial, so a listener bound
  // to it on port 5000 is woken through port 5000 of the same family's loopback.
  const core::IpAddress target = bound.is_unspecified() ? bound.loopback_of_family() : bound;
  // The connection only ends the listener's wait; whether it gets through does not matter.
  (void)TcpStream::connect(SocketAddress(target, listen_address_->port()), kListenerWakeTimeout);
}

}  // namespace brindlepot::net
