#include "net/link/link_shared.h"

#include <array>
#include <chrono>
#include <limits>
#include <utility>

#include "core/base/named_choice.h"

namespace brindlepot::net {
namespace {

// How long the reader waits for room at a time before it looks at the session again.
constexpr std::chrono::milliseconds kPeerPostSlice{50};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::string_view connection_state_name(ConnectionState state) {
  static constexpr std::array<std::string_view, 7> kNames{"idle",    "listening", "connecting", "handshaking",
                                                          "pairing", "connected", "failed"};
  return core::name_in(kNames, state, "unknown");
}

LinkShared::LinkShared(std::uint64_t queue_capacity, const core::Clock& clock, LinkEventSender events)
    : clock_(clock),
      telemetry_(std::make_shared<core::Telemetry>(clock)),
      events_(std::move(events)),
      queue_(queue_capacity),
      last_rx_(clock.now()) {}

std::expected<void, NetError> LinkShared::send(core::Message message) {
  if (auto valid = message.validate(); !valid) return std::unexpected(NetError::core(valid.error()));
  if (message.needs_session() && !session_ready.load()) return std::unexpected(NetError::not_paired());

  if (const auto* motion = message.get_if<core::msg::MouseMotion>()) {
    std::shared_ptr<MotionChannel> channel;
    {
      std::lock_guard lock(realtime_mutex_);
      channel = realtime_;
    }
    if (channel && channel->post(*motion)) return {};
  }

  if (auto pushed = push_outbound(std::move(message)); !pushed) {
    return std::unexpected(NetError::core(pushed.error()));
  }
  return {};
}

LinkStatus LinkShared::status() {
  LinkStatus status;
  static_cast<LinkStatusRecord&>(status) = status_record();
  {
    std::lock_guard lock(outbound_mutex_);
    status.queue_len = queue_.len();
    status.coalesced = queue_.coalesced();
    status.pushed = queue_.pushed();
    status.dropped = queue_.dropped();
  }
  std::shared_ptr<MotionChannel> channel;
  {
    std::lock_guard lock(realtime_mutex_);
    channel = realtime_;
  }
  if (channel) {
    status.realtime_active = channel->active();
    status.coalesced = saturating_add(status.coalesced, channel->replaced());
  }
  status.telemetry = telemetry_->snapshot(status.coalesced);
  return status;
}

void LinkShared::drop_session() {
  connected.store(false);
  session_ready.store(false);
  if (auto stream = take_active_stream()) {
    (void)stream->shutdown(Shutdown::Both);
  }
  // Taking the lock before notifying keeps a writer between its check and its wait from
  // missing the wake-up.
  { std::lock_guard lock(outbound_mutex_); }
  outbound_ready_.notify_all();
}

bool LinkShared::await_session_end(core::Duration timeout) {
  std::unique_lock lock(outbound_mutex_);
  if (!connected.load()) return true;
  outbound_ready_.notify_all();
  return outbound_ready_.wait_for(lock, timeout, [this] { return !connected.load(); });
}

void LinkShared::begin_session(const SessionPeer& peer) {
  connected.store(true);
  session_ready.store(true);
  telemetry_->reset();
  touch_last_rx();
  edit_status([&](LinkStatusRecord& record) {
    record.state = ConnectionState::Connected;
    record.peer_device_id = peer.device_id;
    record.peer_device_name = peer.device_name;
    record.peer_platform = peer.platform;
    record.peer_addr = peer.addr;
    record.last_error.reset();
  });
  post_event(LinkEvent::Connected{.peer_device_id = peer.device_id,
                                  .peer_device_name = peer.device_name,
                                  .peer_addr = peer.addr,
                                  .peer_platform = peer.platform,
                                  .inbound = peer.inbound});
}

std::expected<void, core::CoreError> LinkShared::push_outbound(core::Message message) {
  {
    std::lock_guard lock(outbound_mutex_);
    if (auto pushed = queue_.push(std::move(message)); !pushed) return pushed;
  }
  outbound_ready_.notify_all();
  return {};
}

std::optional<core::Message> LinkShared::pop_outbound() {
  std::lock_guard lock(outbound_mutex_);
  return queue_.pop();
}

bool LinkShared::wait_outbound(core::Duration timeout) {
  std::unique_lock lock(outbound_mutex_);
  if (queue_.empty()) outbound_ready_.wait_for(lock, timeout);
  return !queue_.empty();
}

void LinkShared::clear_outbound() {
  std::lock_guard lock(outbound_mutex_);
  queue_.clear();
}

void LinkShared::touch_last_rx() {
  const core::Instant now = clock_.now();
  std::lock_guard lock(last_rx_mutex_);
  last_rx_ = now;
}

core::Duration LinkShared::silence() const {
  const core::Instant now = clock_.now();
  std::lock_guard lock(last_rx_mutex_);
  return now > last_rx_ ? now - last_rx_ : core::Duration::zero();
}

void LinkShared::set_realtime(std::shared_ptr<MotionChannel> channel) {
  std::lock_guard lock(realtime_mutex_);
  realtime_ = std::move(channel);
}

std::shared_ptr<MotionChannel> LinkShared::take_realtime() {
  std::lock_guard lock(realtime_mutex_);
  return std::exchange(realtime_, nullptr);
}

void LinkShared::set_active_stream(TcpStream stream) {
  std::optional<TcpStream> previous;
  {
    std::lock_guard lock(active_stream_mutex_);
    previous = std::exchange(active_stream_, std::move(stream));
  }
}

std::optional<TcpStream> LinkShared::take_active_stream() {
  std::lock_guard lock(active_stream_mutex_);
  return std::exchange(active_stream_, std::nullopt);
}

LinkStatusRecord LinkShared::status_record() const {
  std::lock_guard lock(status_mutex_);
  return status_;
}

void LinkShared::set_state(ConnectionState state) {
  edit_status([state](LinkStatusRecord& record) { record.state = state; });
}

void LinkShared::set_last_error(std::string text) {
  edit_status([&text](LinkStatusRecord& record) { record.last_error = std::move(text); });
}

bool LinkShared::post_peer_message(core::Message message) {
  LinkEvent event = LinkEvent::Message{std::move(message)};
  for (;;) {
    if (stopping.load() || !connected.load()) return false;
    switch (events_.post_within(std::move(event), kPeerPostSlice, stopping)) {
      case LinkEventSender::Outcome::Posted: return true;
      case LinkEventSender::Outcome::Full: break;
      case LinkEventSender::Outcome::Stopped:
      case LinkEventSender::Outcome::Gone: return false;
    }
  }
}

}  // namespace brindlepot::net
