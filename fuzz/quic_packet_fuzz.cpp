// The motion channel's QUIC packet path as anyone on the network reaches it before the token is
// checked: a genuine dialing connection talks to an accepting one over two loopback sockets, on
// a clock the input drives, and the input decides what becomes of each packet on the way in
// (delivered, dropped, doubled, a bit flipped, bytes of its own sent from the same address) and
// which token the dialer presents.
// Properties: the accepting side's token check accepts exactly the genuine token and refuses
// only a wrong one; the stream it judges holds a prefix of the bytes the dialer wrote; every
// datagram it hands out is one the dialer sent, at most once; forged bytes alone never complete a
// handshake; and with nothing tampered the exchange reaches a verdict.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "net/realtime/motion_task.h"
#include "net/realtime/quic_connection.h"
#include "net/realtime/quic_tls.h"
#include "net/sockets/udp_socket.h"

namespace {

using namespace brindlepot;
using namespace brindlepot::net;
using Bytes = std::vector<std::uint8_t>;
using Input = brindlepot::fuzz::FuzzInput;

struct Endpoint {
  UdpSocket socket;
  SocketAddress address;
};

Endpoint bind_loopback() {
  auto socket = UdpSocket::bind(SocketAddress(core::IpAddress::v4(127, 0, 0, 1), 0));
  if (!socket || !socket->set_nonblocking(true)) std::abort();
  auto address = socket->local_address();
  if (!address) std::abort();
  return Endpoint{std::move(*socket), *address};
}

struct World {
  QuicCertificate certificate;
  QuicTlsConfig server_tls;
  QuicTlsConfig client_tls;
  Endpoint server;
  Endpoint client;
  Bytes token;
};

World& world() {
  static World* made = [] {
    auto certificate = QuicCertificate::generate();
    if (!certificate) std::abort();
    auto server_tls = QuicTlsConfig::server(*certificate);
    auto client_tls = QuicTlsConfig::client(certificate->der());
    if (!server_tls || !client_tls) std::abort();
    Bytes token(32);
    for (std::size_t i = 0; i < token.size(); ++i) token[i] = static_cast<std::uint8_t>(0xA0 + i);
    return new World{std::move(*certificate), std::move(*server_tls), std::move(*client_tls), bind_loopback(),
                     bind_loopback(), std::move(token)};
  }();
  return *made;
}

// The datagrams waiting on a socket (loopback delivers within the send call).
std::vector<Bytes> take_all(UdpSocket& socket) {
  std::vector<Bytes> packets;
  std::array<std::uint8_t, 65'536> buffer{};
  for (;;) {
    auto received = socket.try_receive_from(buffer);
    if (!received || !*received) return packets;
    packets.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>((*received)->size));
  }
}

Bytes token_to_present(Input& input, const Bytes& token) {
  Bytes sent = token;
  switch (input.byte() % 8) {
    case 4:
      sent[input.byte() % sent.size()] ^= static_cast<std::uint8_t>(1u << (input.byte() % 8));
      break;
    case 5:
      sent.resize(input.byte() % sent.size());
      break;
    case 6:
      sent.push_back(input.byte());
      break;
    case 7:
      sent.resize(input.byte() % 80);
      for (auto& b : sent) b = input.byte();
      break;
    default:
      break;
  }
  return sent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  // Nothing of an earlier run may reach this one.
  (void)take_all(w.server.socket);
  (void)take_all(w.client.socket);

  Input input(data, size);
  const QuicTransportConfig config{.handshake_timeout = std::chrono::seconds(5)};
  core::Instant now = core::Instant{} + std::chrono::hours(1);

  auto dialed = QuicConnection::dial(w.client_tls, w.client.socket, w.client.address, w.server.address, config, now);
  if (!dialed) std::abort();
  std::unique_ptr<QuicConnection> client = std::move(*dialed);
  std::unique_ptr<QuicConnection> server;
  client->flush(now);

  bool tampered = false;
  bool genuine_delivered = false;  // the accepting side has seen one of the dialer's own packets
  std::optional<Bytes> presented;
  std::optional<std::int64_t> token_stream;
  std::set<Bytes> sent_datagrams;
  std::set<Bytes> seen_datagrams;
  std::uint8_t next_datagram = 0;
  TokenVerdict verdict = TokenVerdict::Pending;

  const auto to_server = [&](std::span<const std::uint8_t> packet, bool genuine) {
    if (!server) {
      auto accepted = QuicConnection::accept(w.server_tls, w.server.socket, w.server.address, w.client.address,
                                             packet, config, now);
      if (!accepted) return;
      server = std::move(*accepted);
    }
    genuine_delivered = genuine_delivered || genuine;
    server->receive(packet, now);
  };

  for (int round = 0; round < 200; ++round) {
    bool delivered = false;
    for (const Bytes& packet : take_all(w.server.socket)) {
      delivered = true;
      switch (input.byte() % 8) {
        case 5:
          tampered = true;  // dropped
          break;
        case 6: {
          Bytes flipped = packet;
          const std::size_t bit = input.u16() % (flipped.size() * 8);
          flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
          to_server(flipped, false);
          tampered = true;
          break;
        }
        case 7: {
          Bytes forged(input.u16() % 1400);
          for (auto& b : forged) b = input.byte();
          to_server(forged, false);
          to_server(packet, true);
          to_server(packet, true);
          tampered = true;
          break;
        }
        default:
          to_server(packet, true);
          break;
      }
    }
    for (const Bytes& packet : take_all(w.client.socket)) {
      delivered = true;
      client->receive(packet, now);
    }

    if (client->handshake_completed() && !presented) {
      auto stream = client->open_bidi_stream();
      if (!stream) std::abort();
      presented = token_to_present(input, w.token);
      client->write_stream(*stream, *presented, true);
    }
    if (client->handshake_completed() && client->max_datagram_size() && next_datagram < 8) {
      const Bytes datagram = {'D', 'G', next_datagram++};
      // Only a datagram a packet took can be expected on the other side.
      if (const auto sent = client->send_datagram(datagram, now); sent && *sent) sent_datagrams.insert(datagram);
    }

    if (server) {
      if (!genuine_delivered && server->handshake_completed()) std::abort();
      const auto stream = server->first_peer_bidi_stream();
      const QuicConnection::StreamIn* in = stream ? server->stream_in(*stream) : nullptr;
      if (in != nullptr) {
        if (!presented) std::abort();
        if (token_stream && *token_stream != *stream) std::abort();
        token_stream = *stream;
        const std::size_t kept = std::min(presented->size(), QuicConnection::kStreamKeep);
        if (in->data.size() > kept || !std::equal(in->data.begin(), in->data.end(), presented->begin())) std::abort();
      }
      verdict = judge_motion_token(in, w.token);
      if (verdict == TokenVerdict::Accepted && *presented != w.token) std::abort();
      if (verdict == TokenVerdict::Refused && *presented == w.token) std::abort();
      while (auto datagram = server->take_datagram()) {
        if (!sent_datagrams.contains(*datagram) || !seen_datagrams.insert(*datagram).second) std::abort();
      }
    }
    if (verdict != TokenVerdict::Pending && next_datagram == 8) break;
    if (client->ended() && (!server || server->ended())) break;

    client->handle_timer(now);
    client->flush(now);
    if (server) {
      server->handle_timer(now);
      server->flush(now);
    }
    // Each round trip takes a little time, as the input says; once nothing is in flight, time
    // jumps to the first timer (loss detection, acknowledgement, idle).
    now += std::chrono::microseconds(100 + 50 * input.byte());
    if (!delivered) {
      core::Instant wake = client->next_timer();
      if (server) wake = std::min(wake, server->next_timer());
      if (wake > now && wake - now < std::chrono::seconds(60)) now = wake;
    }
  }

  if (!tampered && verdict == TokenVerdict::Pending) std::abort();
  return 0;
}
