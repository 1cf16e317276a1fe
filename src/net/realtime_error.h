#pragma once

#include <cstdint>
#include <string>

namespace brindlepot::net {

// A failure of the real-time motion channel's QUIC code. Set-up failures end in the reliable
// link's fallback, whose log shows message() as the reason.
class RealtimeError {
 public:
  enum class Kind : std::uint8_t {
    Tls,                     // the TLS library refused; detail is its text
    Quic,                    // the QUIC library refused; detail is its text
    RandomFailed,            // the random number generator failed
    CryptoHelperRefused,     // the QUIC crypto helper refused the TLS session
    NotFirstPacket,          // a packet for an unknown connection does not start one
    ConnectionEnded,         // the connection had ended; detail says how
    EndpointStart,           // the socket could not be read; detail says why
    DatagramsUnavailable,    // the peer did not enable QUIC datagrams
    EndpointClosed,          // the socket failed while connections were being set up
    ConnectionStart,         // the connection could not begin; detail says why
    ConnectionFailed,        // the connection failed during its handshake; detail says why
    ConnectionTimedOut,      // the handshake did not finish in time
    AuthenticationStream,    // the token stream could not be opened; detail says why
    AuthenticationFinish,    // the token's end could not be sent; detail says why
    AuthenticationSend,      // the token could not be sent; detail says why
    TokenRejected,           // the peer answered that the token is wrong
    AuthenticationFailed,    // the token exchange failed; detail says how
    AuthenticationTimedOut,  // the token exchange did not finish in time
    SetupTimedOut,           // the motion thread reported no set-up result in time
    SetupStopped,            // the motion thread ended before reporting its set-up result
  };

  explicit RealtimeError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  // The fixed text, with the detail where the kind has one.
  std::string message() const;

  friend bool operator==(const RealtimeError&, const RealtimeError&) = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace brindlepot::net
