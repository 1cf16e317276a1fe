#include "net/link/listener.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/base/log.h"

namespace brindlepot::net {
namespace {

constexpr std::string_view kTarget = "brindlepot_net::link";
constexpr std::chrono::milliseconds kStopCheck{20};

// Sleeps `pause` on the link's clock in short steps, returning early once stopping is set.
void pause_unless_stopping(LinkShared& shared, core::Duration pause) {
  const core::Clock& clock = shared.clock();
  const core::Instant end = clock.now() + pause;
  while (!shared.stopping.load()) {
    const core::Instant now = clock.now();
    if (now >= end) return;
    clock.sleep_for(std::min<core::Duration>(end - now, kStopCheck));
  }
}

}  // namespace

SocketHandover::Offer SocketHandover::offer(AcceptedPeer accepted, bool session_running) {
  // Connections leave this function's scope (and are closed) after the lock is released.
  std::optional<AcceptedPeer> dropped;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return Offer::Closed;
    const core::IpAddress source = accepted.peer.ip();
    if (!session_running && handshaking_ == source) return Offer::Refused;
    const auto same = std::find_if(waiting_.begin(), waiting_.end(),
                                   [&source](const AcceptedPeer& waiting) { return waiting.peer.ip() == source; });
    if (same != waiting_.end()) {
      dropped = std::move(*same);
      waiting_.erase(same);
      ++superseded_;
    } else if (waiting_.size() >= kMaxWaiting) {
      return Offer::Refused;
    }
    waiting_.push_back(std::move(accepted));
  }
  arrived_.notify_all();
  return Offer::Waiting;
}

std::optional<AcceptedPeer> SocketHandover::try_take() {
  std::lock_guard lock(mutex_);
  if (waiting_.empty()) return std::nullopt;
  AcceptedPeer oldest = std::move(waiting_.front());
  waiting_.pop_front();
  return oldest;
}

std::optional<AcceptedPeer> SocketHandover::take_for(std::chrono::nanoseconds timeout) {
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, timeout, [this] { return !waiting_.empty() || closed_; });
  if (waiting_.empty()) return std::nullopt;
  AcceptedPeer oldest = std::move(waiting_.front());
  waiting_.pop_front();
  return oldest;
}

void SocketHandover::set_handshaking(std::optional<core::IpAddress> source) {
  std::lock_guard lock(mutex_);
  handshaking_ = source;
}

void SocketHandover::close() {
  std::deque<AcceptedPeer> waiting;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waiting = std::exchange(waiting_, {});
  }
  arrived_.notify_all();
}

std::uint64_t SocketHandover::superseded() const {
  std::lock_guard lock(mutex_);
  return superseded_;
}

ListenerStep listener_step(TcpListener& listener, SocketHandover& handover, LinkShared& shared,
                           const PeerAddressRule& rule) {
  auto accepted = listener.accept_for(kAcceptSlice);
  if (!accepted) {
    if (shared.stopping.load()) return ListenerStep::End;
    if (accepted.error().is_timed_out()) return ListenerStep::Continue;
    core::log::debug(kTarget, "accept failed", {{"error", accepted.error().message()}});
    pause_unless_stopping(shared, kAcceptErrorPause);
    return shared.stopping.load() ? ListenerStep::End : ListenerStep::Continue;
  }
  if (shared.stopping.load()) return ListenerStep::End;
  if (!rule(accepted->peer.ip())) {
    core::log::warn(kTarget, "refused a connection from a non-local address",
                    {{"peer", accepted->peer.ip().to_string()}});
    return ListenerStep::Continue;
  }
  const std::string peer = accepted->peer.ip().to_string();
  switch (handover.offer(AcceptedPeer{std::move(accepted->stream), accepted->peer}, shared.connected.load())) {
    case SocketHandover::Offer::Waiting: return ListenerStep::Continue;
    case SocketHandover::Offer::Refused:
      core::log::debug(kTarget, "refused a connection while its source is served or the line is full",
                       {{"peer", peer}});
      return ListenerStep::Continue;
    case SocketHandover::Offer::Closed: return ListenerStep::End;
  }
  return ListenerStep::End;
}

void run_listener(TcpListener listener, std::shared_ptr<SocketHandover> handover, std::shared_ptr<LinkShared> shared,
                  PeerAddressRule rule) {
  while (listener_step(listener, *handover, *shared, rule) == ListenerStep::Continue) {
  }
}

}  // namespace brindlepot::net
