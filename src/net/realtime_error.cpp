#include "net/realtime_error.h"

namespace brindlepot::net {

std::string RealtimeError::message() const {
  switch (kind_) {
    case Kind::Tls:
    case Kind::Quic:
    case Kind::ConnectionEnded: return detail_;
    case Kind::RandomFailed: return "random number generator failed";
    case Kind::CryptoHelperRefused: return "the QUIC crypto helper refused the TLS session";
    case Kind::NotFirstPacket: return "not the first packet of a connection";
    case Kind::EndpointStart: return "could not start QUIC endpoint: " + detail_;
    case Kind::DatagramsUnavailable: return "peer did not enable QUIC datagrams";
    case Kind::EndpointClosed: return "QUIC endpoint closed during setup";
    case Kind::ConnectionStart: return "could not begin QUIC connection: " + detail_;
    case Kind::ConnectionFailed: return "QUIC connection failed: " + detail_;
    case Kind::ConnectionTimedOut: return "QUIC connection timed out";
    case Kind::AuthenticationStream: return "could not open QUIC authentication stream: " + detail_;
    case Kind::AuthenticationFinish: return "could not finish QUIC authentication: " + detail_;
    case Kind::AuthenticationSend: return "could not authenticate QUIC client: " + detail_;
    case Kind::TokenRejected: return "QUIC peer rejected the session token";
    case Kind::AuthenticationFailed: return "QUIC authentication failed: " + detail_;
    case Kind::AuthenticationTimedOut: return "QUIC authentication timed out";
    case Kind::SetupTimedOut: return "QUIC motion setup timed out";
    case Kind::SetupStopped: return "QUIC motion setup stopped";
  }
  return detail_;
}

}  // namespace brindlepot::net
