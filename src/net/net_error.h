#pragma once

#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>

#include "core/base/core_error.h"
#include "core/base/ip_address.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::net {

// The variants of the peer link's error, in their fixed order.
enum class NetErrorKind : std::uint8_t {
  Io,
  Core,
  Handshake,
  AuthenticationFailed,
  PinnedKeyMismatch,
  NotPaired,
  PairingDeclined,
  PairingCodeMismatch,
  VersionMismatch,
  NonLocalPeer,
  HeartbeatTimeout,
  Closed,
  UnexpectedMessage,
  Serialization,
  Config,
};

// "Io", "Core", … as written in the debug form.
std::string_view net_error_kind_name(NetErrorKind kind);

// An I/O failure: an operating-system error, or an error kind (a portable code) with a message
// of the link's own, such as "connection closed inside a chunk header".
struct IoError {
  std::error_code code;
  std::string message;  // empty for operating-system errors

  // "No such file or directory (os error 2)", or the bare message of the link's own errors.
  std::string description() const;
};

// A failure of the state files' JSON reader or writer; the description names the fault and,
// for the reader, the line and column.
struct JsonError {
  std::string description;
};

// The one error type of the peer link. Each variant has a fixed display text (message()) and a
// fixed retryable flag; the supervisor shows the text to the user and logs the flag.
class NetError {
 public:
  using Kind = NetErrorKind;

  // What a lower layer handed up, kept as it came.
  using Cause = std::variant<core::CoreError, SocketError>;

  // Implicit, so operations pass I/O, socket and JSON failures straight up.
  NetError(std::error_code code);
  NetError(IoError io);
  NetError(JsonError json);
  // An Io error with the socket layer's text (" (os error N)" for system failures). A system
  // failure keeps its native code in the system category, so callers further up can still
  // recognise it, for example "address already in use".
  NetError(const SocketError& error);

  static NetError io(std::error_code code) { return NetError(code); }
  // An I/O error of the link's own: `kind` classifies it, `message` is its whole description.
  static NetError io(std::error_code kind, std::string message);
  static NetError core(core::CoreError error);
  static NetError handshake(std::string text);
  static NetError authentication_failed(std::string text);
  static NetError pinned_key_mismatch(std::string device_id);
  static NetError not_paired();
  static NetError pairing_declined();
  static NetError pairing_code_mismatch();
  static NetError version_mismatch(std::string text);
  static NetError non_local_peer(core::IpAddress address);
  static NetError heartbeat_timeout();
  static NetError closed(std::string text);
  // `got` and `expected` are message-kind names with static storage ("pair_request", "hello").
  static NetError unexpected_message(const char* got, const char* expected);
  static NetError serialization(std::string description);
  static NetError config(std::string text);

  Kind kind() const { return kind_; }
  // The user-facing text.
  std::string message() const;
  // The variant name followed by its data, named fields by name.
  std::string debug() const;
  // Whether a later attempt may succeed without the user doing anything.
  bool is_retryable() const;
  // An Io error that the system reported as "address already in use".
  bool is_address_in_use() const;

  // The variant's data. io() is meaningful for Io; cause() holds the lower layer's error of Core
  // and of Io errors from the socket layer; text() holds the text of Handshake,
  // AuthenticationFailed, VersionMismatch, Closed, Config, the description of Serialization and
  // the device id of PinnedKeyMismatch; address() is NonLocalPeer's; got()/expected() are
  // UnexpectedMessage's.
  const IoError& io_error() const { return io_; }
  const std::optional<Cause>& cause() const { return cause_; }
  const std::string& text() const { return text_; }
  const std::string& device_id() const { return text_; }
  const core::IpAddress& address() const { return address_; }
  std::string_view got() const { return got_; }
  std::string_view expected() const { return expected_; }

 private:
  explicit NetError(Kind kind, std::string text = {}) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  IoError io_;
  std::optional<Cause> cause_;
  std::string text_;
  core::IpAddress address_ = core::IpAddress::v4({0, 0, 0, 0});
  const char* got_ = "";
  const char* expected_ = "";
};

}  // namespace brindlepot::net
