/*
 * Builds, classifies and words the peer link's errors. The constructors and factories fix a kind
 * and fill only the fields that kind uses, leaving the rest at their defaults. message(), debug()
 * and is_retryable() then switch on the kind to decide which fields to read, so a new kind needs
 * an entry in each of those switches and in the name table. Failures from lower layers become Io,
 * Core or Serialization errors, and the supervisor uses the retryable flag to choose between plain
 * back-off and a longer pause.
 */
#include "net/net_error.h"

#include <array>

#include <fmt/format.h>

#include "core/base/debug_text.h"

namespace brindlepot::net {

std::string_view net_error_kind_name(NetErrorKind kind) {
  // Indexed by the enumerator's value, so the order must match NetErrorKind exactly: NotPaired has
  // the value 5 and finds the sixth name. Reordering one without the other would mislabel errors
  // silently.
  static constexpr std::array<std::string_view, 15> kNames = {
      "Io",
      "Core",
      "Handshake",
      "AuthenticationFailed",
      "PinnedKeyMismatch",
      "NotPaired",
      "PairingDeclined",
      "PairingCodeMismatch",
      "VersionMismatch",
      "NonLocalPeer",
      "HeartbeatTimeout",
      "Closed",
      "UnexpectedMessage",
      "Serialization",
      "Config",
  };
  // There is no range check, so kind must be one of the declared enumerators.
  return kNames[static_cast<std::size_t>(kind)];
}

std::string IoError::description() const {
  // The link's own message replaces the code's text completely; the number is added only when the
  // system's words are used.
  if (!message.empty()) return message;
  return fmt::format("{} (os error {})", code.message(), code.value());
}

// The empty message marks an operating-system error, which makes description() and debug() take
// their text from the code.
NetError::NetError(std::error_code code) : kind_(Kind::Io), io_{code, {}} {}
NetError::NetError(IoError io) : kind_(Kind::Io), io_(std::move(io)) {}
// Only the description is kept, so JSON failures look the same as those made by serialization().
NetError::NetError(JsonError json) : kind_(Kind::Serialization), text_(std::move(json.description)) {}

// Keeps the socket error itself in cause_ and also derives a standard code from it, so callers can
// inspect either.
NetError::NetError(const SocketError& error) : kind_(Kind::Io), cause_(error) {
  std::error_code code;
  switch (error.kind()) {
    // The system category matters: is_address_in_use() requires it, so the portable codes chosen
    // for the other kinds can never match there.
    case SocketError::Kind::Os: code = std::error_code(error.os_code(), std::system_category()); break;
    case SocketError::Kind::Resolve: code = std::make_error_code(std::errc::address_not_available); break;
    case SocketError::Kind::InvalidAddress:
    case SocketError::Kind::InvalidInput: code = std::make_error_code(std::errc::invalid_argument); break;
    case SocketError::Kind::UnexpectedEof:
    case SocketError::Kind::WriteZero: code = std::make_error_code(std::errc::io_error); break;
  }
  io_ = IoError{code, error.message()};
}

NetError NetError::io(std::error_code kind, std::string message) { return NetError(IoError{kind, std::move(message)}); }
NetError NetError::core(core::CoreError error) {
  NetError out(Kind::Core);
  // Core errors carry their detail in cause_ alone. message() and debug() take it out without
  // checking, which holds because this factory is the only place that creates the kind.
  out.cause_ = std::move(error);
  return out;
}
NetError NetError::handshake(std::string text) { return NetError(Kind::Handshake, std::move(text)); }
NetError NetError::authentication_failed(std::string text) {
  return NetError(Kind::AuthenticationFailed, std::move(text));
}
NetError NetError::pinned_key_mismatch(std::string device_id) {
  // The device id travels in the general text field, which is why text() and device_id() return
  // the same string.
  return NetError(Kind::PinnedKeyMismatch, std::move(device_id));
}
NetError NetError::not_paired() { return NetError(Kind::NotPaired); }
NetError NetError::pairing_declined() { return NetError(Kind::PairingDeclined); }
NetError NetError::pairing_code_mismatch() { return NetError(Kind::PairingCodeMismatch); }
NetError NetError::version_mismatch(std::string text) { return NetError(Kind::VersionMismatch, std::move(text)); }
NetError NetError::non_local_peer(core::IpAddress address) {
  NetError error(Kind::NonLocalPeer);
  error.address_ = address;
  return error;
}
NetError NetError::heartbeat_timeout() { return NetError(Kind::HeartbeatTimeout); }
NetError NetError::closed(std::string text) { return NetError(Kind::Closed, std::move(text)); }
NetError NetError::unexpected_message(const char* got, const char* expected) {
  NetError error(Kind::UnexpectedMessage);
  // Only the pointers are stored, so the names must outlive every copy of the error; string
  // literals do.
  error.got_ = got;
  error.expected_ = expected;
  return error;
}
NetError NetError::serialization(std::string description) {
  return NetError(Kind::Serialization, std::move(description));
}
NetError NetError::config(std::string text) { return NetError(Kind::Config, std::move(text)); }

std::string NetError::message() const {
  switch (kind_) {
    case Kind::Io: return "i/o error: " + io_.description();
    // Dereferences cause_ and expects a CoreError in it, as core() guarantees.
    case Kind::Core: return "core error: " + std::get<core::CoreError>(*cause_).message();
    case Kind::Handshake: return "handshake failed: " + text_;
    case Kind::AuthenticationFailed: return "the peer failed authentication: " + text_;
    case Kind::PinnedKeyMismatch:
      // The device id is used twice, through the {0} placeholders: once to name the peer and once
      // inside the command the user can copy.
      return fmt::format(
          "peer {0} presented a different identity key than the one pinned during pairing; refusing to connect. "
          "If you reinstalled Velnor on that machine, run `brindlepot unpair {0}` and pair again.",
          text_);
    case Kind::NotPaired: return "the peer is not paired with this device";
    case Kind::PairingDeclined: return "pairing was declined";
    case Kind::PairingCodeMismatch: return "the short authentication codes did not match";
    case Kind::VersionMismatch: return "protocol version mismatch: " + text_;
    case Kind::NonLocalPeer:
      return fmt::format("peer address {} is not on the local network; Velnor only talks to local peers",
                         address_.to_string());
    case Kind::HeartbeatTimeout: return "the peer did not respond within the heartbeat timeout";
    case Kind::Closed: return "the connection was closed: " + text_;
    case Kind::UnexpectedMessage: return fmt::format("unexpected message {} while expecting {}", got_, expected_);
    case Kind::Serialization: return "serialization failed: " + text_;
    case Kind::Config: return "configuration error: " + text_;
  }
  // Reached only for a value outside the enumerators, since each case above returns.
  return {};
}

std::string NetError::debug() const {
  const std::string_view name = net_error_kind_name(kind_);
  switch (kind_) {
    case Kind::Io:
      // A stored message selects the Custom form, so errors built from a SocketError with text
      // appear as Custom even when they hold a native system code.
      if (!io_.message.empty()) {
        return fmt::format("Io(Custom {{ code: {}, message: {} }})", io_.code.value(), core::debug_quoted(io_.message));
      }
      return fmt::format("Io(Os {{ code: {}, message: {} }})", io_.code.value(), core::debug_quoted(io_.code.message()));
    case Kind::Core: return fmt::format("Core({})", core::debug_quoted(std::get<core::CoreError>(*cause_).message()));
    case Kind::Handshake:
    case Kind::AuthenticationFailed:
    case Kind::VersionMismatch:
    case Kind::Closed:
    case Kind::Serialization:
    // These kinds differ only in name and text, so one format serves them all: closed("bye") gives
    // Closed("bye").
    case Kind::Config: return fmt::format("{}({})", name, core::debug_quoted(text_));
    case Kind::PinnedKeyMismatch: return fmt::format("PinnedKeyMismatch {{ device_id: {} }}", core::debug_quoted(text_));
    case Kind::NonLocalPeer: return fmt::format("NonLocalPeer({})", address_.to_string());
    case Kind::UnexpectedMessage:
      return fmt::format("UnexpectedMessage {{ got: {}, expected: {} }}", core::debug_quoted(got_), core::debug_quoted(expected_));
    case Kind::NotPaired:
    case Kind::PairingDeclined:
    case Kind::PairingCodeMismatch:
    case Kind::HeartbeatTimeout: return std::string(name);
  }
  return std::string(name);
}

bool NetError::is_address_in_use() const {
  // The category is compared before the number because the same value can mean something else in
  // another category.
  return kind_ == Kind::Io && io_.code.category() == std::system_category() &&
         is_address_in_use_code(io_.code.value());
}

// False is for conditions that another attempt cannot change, such as a missing pairing or a wrong
// configuration. The supervisor answers false with the Failed state and an extra pause; true leads
// straight to the normal back-off.
bool NetError::is_retryable() const {
  switch (kind_) {
    case Kind::PinnedKeyMismatch:
    case Kind::NotPaired:
    case Kind::PairingDeclined:
    case Kind::PairingCodeMismatch:
    case Kind::NonLocalPeer:
    case Kind::Config: return false;
    case Kind::Io:
    case Kind::Core:
    case Kind::Handshake:
    case Kind::AuthenticationFailed:
    case Kind::VersionMismatch:
    case Kind::HeartbeatTimeout:
    case Kind::Closed:
    case Kind::UnexpectedMessage:
    case Kind::Serialization: return true;
  }
  // An unlisted value counts as retryable, so the link would keep trying.
  return true;
}

}  // namespace brindlepot::net
