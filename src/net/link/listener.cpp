#include "net/link/listener.h"

#include <algorithm>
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

bool SocketHandover::offer(AcceptedPeer accepted) {
  std::optional<AcceptedPeer> older;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    if (waiting_) ++superseded_;
    older = std::exchange(waiting_, std::move(accepted));
  }
  arrived_.notify_all();
  return true;
}

std::optional<AcceptedPeer> SocketHandover::try_take() {
  std::lock_guard lock(mutex_);
  return std::exchange(waiting_, std::nullopt);
}

std::optional<AcceptedPeer> SocketHandover::take_for(std::chrono::nanoseconds timeout) {
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, timeout, [this] { return waiting_.has_value() || closed_; });
  return std::exchange(waiting_, std::nullopt);
}

void SocketHandover::close() {
  std::optional<AcceptedPeer> waiting;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waiting = std::exchange(waiting_, std::nullopt);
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
  if (!handover.offer(AcceptedPeer{std::move(accepted->stream), accepted->peer})) return ListenerStep::End;
  return ListenerStep::Continue;
}

void run_listener(TcpListener listener, std::shared_ptr<SocketHandover> handover, std::shared_ptr<LinkShared> shared,
                  PeerAddressRule rule) {
  while (listener_step(listener, *handover, *shared, rule) == ListenerStep::Continue) {
  }
}

}  // namespace brindlepot::net
