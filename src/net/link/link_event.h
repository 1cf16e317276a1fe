#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/base/channel.h"
#include "core/wire/message.h"
#include "core/wire/message_values.h"
#include "net/link/motion_channel.h"
#include "net/sockets/socket_address.h"
#include "net/identity/trust_store.h"
#include "net/net_error.h"

namespace brindlepot::net {

// What the link's threads report to the runtime, which drains them on every tick.
struct LinkEvent {
  // The pairing exchange with a peer the two sides do not both trust has begun.
  struct PairingStarted {
    std::string peer_device_id;
    std::string peer_device_name;
    friend bool operator==(const PairingStarted&, const PairingStarted&) = default;
  };
  // Both users confirmed the code and the trust store holds the new peer.
  struct Paired {
    TrustedPeer peer;
    friend bool operator==(const Paired&, const Paired&) = default;
  };
  // A session started. `inbound` is true when it grew from an accepted connection.
  struct Connected {
    std::string peer_device_id;
    std::string peer_device_name;
    std::optional<SocketAddress> peer_addr;
    core::Platform peer_platform = core::Platform::Windows;
    bool inbound = false;
    friend bool operator==(const Connected&, const Connected&) = default;
  };
  // A message from the peer (heartbeats and Disconnect stay inside the link).
  struct Message {
    core::Message message;
    friend bool operator==(const Message&, const Message&) = default;
  };
  // Motion that arrived on the real-time channel.
  struct RealtimeMotion {
    core::msg::MouseMotion motion;
    friend bool operator==(const RealtimeMotion&, const RealtimeMotion&) = default;
  };
  struct Disconnected {
    std::string reason;
    bool retryable = true;
    // The kind of the failure that ended the attempt or session; none for a clean end.
    std::optional<NetErrorKind> error{};
    friend bool operator==(const Disconnected&, const Disconnected&) = default;
  };
  struct Notice {
    core::StatusLevel level = core::StatusLevel::Info;
    std::string code;
    std::string message;
    friend bool operator==(const Notice&, const Notice&) = default;
  };

  using Variant = std::variant<PairingStarted, Paired, Connected, Message, RealtimeMotion, Disconnected, Notice>;

  template <class T>
    requires std::is_constructible_v<Variant, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, LinkEvent>)
  LinkEvent(T&& event) : value(std::forward<T>(event)) {}  // NOLINT(google-explicit-constructor)

  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }

  friend bool operator==(const LinkEvent&, const LinkEvent&) = default;

  Variant value;
};

// The sending side of the link's event channel, with one way of posting per kind of sender.
//
// The channel is bounded by kPeerEventCapacity for what the peer causes: messages from the
// reader and motion from the real-time channel. A peer that floods the link thus cannot grow
// the runtime's backlog without limit. The link's own events (Connected, Disconnected, Paired,
// …) are few and must not be lost, so they ignore the bound.
class LinkEventSender {
 public:
  // Room for a few ticks' worth of peer traffic; beyond it the peer waits (reliable messages)
  // or loses superseded motion (real-time samples).
  static constexpr std::size_t kPeerEventCapacity = 256;

  enum class Outcome {
    Posted,
    Full,     // the bound was reached (try_post), or stayed reached for the whole wait
    Stopped,  // the caller's stop flag was raised while waiting
    Gone,     // the runtime dropped its receiver
  };

  explicit LinkEventSender(core::Sender<LinkEvent> sender) : sender_(std::move(sender)) {}

  // The link's own events: never waits, never refused for the bound. False only when the
  // runtime is gone, which every poster but the reader ignores.
  bool post(LinkEvent event) { return sender_.send_forced(std::move(event)).has_value(); }

  // Waits at most `timeout` for room, giving up early when `stop` is raised.
  Outcome post_within(LinkEvent&& event, std::chrono::nanoseconds timeout, const std::atomic<bool>& stop) {
    return outcome(sender_.send_timeout(std::move(event), timeout, stop));
  }

  // Never waits.
  Outcome try_post(LinkEvent&& event) { return outcome(sender_.try_send(std::move(event))); }

 private:
  static Outcome outcome(const std::expected<void, core::SendError>& result) {
    if (result) return Outcome::Posted;
    switch (result.error()) {
      case core::SendError::Full: return Outcome::Full;
      case core::SendError::Stopped: return Outcome::Stopped;
      case core::SendError::Disconnected: break;
    }
    return Outcome::Gone;
  }

  core::Sender<LinkEvent> sender_;
};

}  // namespace brindlepot::net
