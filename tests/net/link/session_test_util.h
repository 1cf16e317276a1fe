#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "core/wire/message.h"
#include "net/link/link_test_util.h"
#include "net/identity/device_identity.h"
#include "net/link/session_messages.h"
#include "net/link/noise_handshake.h"
#include "net/link/session_stream.h"
#include "net/sockets/tcp_listener.h"
#include "net/sockets/tcp_stream.h"
#include "net/link/tcp_byte_stream.h"
#include "net/identity/trust_store.h"

namespace brindlepot::test {

// Both ends of one TCP connection on 127.0.0.1, with time-outs so a broken test cannot hang.
struct TcpPair {
  net::TcpStream dialed;
  net::TcpStream accepted;
};

inline TcpPair tcp_pair(std::chrono::nanoseconds timeouts = std::chrono::seconds(5)) {
  auto listener = loopback_listener();
  auto dialed = net::TcpStream::connect(listener.local_address().value(), std::chrono::seconds(2)).value();
  auto accepted = listener.accept_for(std::chrono::seconds(2)).value();
  (void)dialed.set_timeouts(timeouts);
  (void)accepted.stream.set_timeouts(timeouts);
  return {std::move(dialed), std::move(accepted.stream)};
}

inline net::DeviceIdentity identity_named(std::string name) {
  return net::generate_identity(std::move(name)).value();
}

// A connection to `address` with the initiator's side of the handshake done, as a dialing peer
// makes it: the listener hands an accepted connection over only once its handshake is done.
inline net::TcpStream handshaken_connection(const net::SocketAddress& address, const net::DeviceIdentity& identity) {
  auto stream = net::TcpStream::connect(address, std::chrono::seconds(2)).value();
  (void)stream.set_timeouts(std::chrono::seconds(5));
  net::TcpByteStream bytes(stream.try_clone().value());
  (void)net::noise_handshake(bytes, identity, net::HandshakeRole::Initiator).value();
  return stream;
}

inline net::TrustStore trust_at(const std::filesystem::path& path) {
  return net::load_trusted_peers(path).value();
}

// The far end of a session played by the test: a real handshake and real encrypted streams,
// then whatever messages the test scripts.
class ScriptedPeer {
 public:
  ScriptedPeer(net::DeviceIdentity identity, net::TcpStream socket)
      : identity_(std::move(identity)), socket_(std::move(socket)) {}

  std::expected<void, net::NetError> handshake(net::HandshakeRole role) {
    net::TcpByteStream stream(socket_.try_clone().value());
    auto outcome = net::noise_handshake(stream, identity_, role);
    if (!outcome) return std::unexpected(outcome.error());
    outcome_ = *outcome;
    reader_ = std::make_unique<net::SessionStream>(std::make_unique<net::TcpByteStream>(socket_.try_clone().value()),
                                                   outcome->transport);
    writer_ = std::make_unique<net::SessionStream>(std::make_unique<net::TcpByteStream>(socket_.try_clone().value()),
                                                   outcome->transport);
    return {};
  }

  void send(const core::Message& message) { (void)net::write_message(*writer_, message); }
  std::expected<core::Message, net::NetError> receive() { return net::read_message(*reader_); }

  // Hello, the peer's Hello, HelloAck, the peer's HelloAck.
  void greet(bool already_paired) {
    send(net::build_hello(identity_));
    (void)receive();
    send(net::build_hello_ack(identity_, already_paired));
    (void)receive();
  }

  void close() { (void)socket_.shutdown(net::Shutdown::Both); }

  const net::DeviceIdentity& identity() const { return identity_; }
  const net::HandshakeOutcome& outcome() const { return outcome_; }

 private:
  net::DeviceIdentity identity_;
  net::TcpStream socket_;
  net::HandshakeOutcome outcome_;
  std::unique_ptr<net::SessionStream> reader_;
  std::unique_ptr<net::SessionStream> writer_;
};

}  // namespace brindlepot::test
