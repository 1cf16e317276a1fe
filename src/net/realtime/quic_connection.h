#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/clock.h"
#include "net/realtime/quic_tls.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/udp_socket.h"

struct ngtcp2_conn;

namespace brindlepot::net {

// Transport values of one motion-channel connection.
struct QuicTransportConfig {
  core::Duration idle_timeout = std::chrono::seconds(30);
  core::Duration keep_alive = std::chrono::seconds(2);
  // Gives up the QUIC handshake itself; none leaves the deadline to the owner.
  std::optional<core::Duration> handshake_timeout;
  // Received datagrams not yet taken are kept up to this many bytes, the oldest dropped first.
  std::size_t datagram_receive_buffer = 65'536;
  // Advertise DATAGRAM frame support (off only to play a peer without it).
  bool datagrams = true;
};

// How a connection ended, as its set-up texts tell it.
struct QuicCloseInfo {
  bool by_peer = false;
  bool application = false;
  std::uint64_t code = 0;
  std::string reason;
};

// One QUIC connection over the endpoint's socket: ngtcp2 and its GnuTLS session behind one owner.
// Single-threaded; the owner feeds it packets and timer expiries and lets it write.
class QuicConnection {
 public:
  // Begins a client connection to `remote` (the caller flushes to send the first flight).
  static std::expected<std::unique_ptr<QuicConnection>, RealtimeError> dial(
      const QuicTlsConfig& tls, UdpSocket& socket, const SocketAddress& local, const SocketAddress& remote,
      const QuicTransportConfig& config, core::Instant now);
  // A server connection for a client's first Initial packet; none when the packet cannot start
  // a connection (the caller drops it). The packet itself is then fed with receive().
  static std::expected<std::unique_ptr<QuicConnection>, RealtimeError> accept(
      const QuicTlsConfig& tls, UdpSocket& socket, const SocketAddress& local, const SocketAddress& remote,
      std::span<const std::uint8_t> first_packet, const QuicTransportConfig& config, core::Instant now);

  struct Key {
   private:
    friend class QuicConnection;
    Key() = default;
  };
  QuicConnection(Key, UdpSocket& socket, const SocketAddress& local, const SocketAddress& remote,
                 const QuicTransportConfig& config);
  QuicConnection(const QuicConnection&) = delete;
  QuicConnection& operator=(const QuicConnection&) = delete;
  ~QuicConnection();

  const SocketAddress& remote() const { return remote_; }

  void receive(std::span<const std::uint8_t> packet, core::Instant now);
  // Handles a due timer (loss recovery, keep-alive, idle and handshake time-outs).
  void handle_timer(core::Instant now);
  // Writes every packet the connection wants to send now.
  void flush(core::Instant now);
  // When handle_timer next wants to run.
  core::Instant next_timer() const;

  bool handshake_completed() const { return handshake_completed_; }
  // The connection is over (closed by either side, timed out or failed); nothing more to do.
  bool ended() const { return ended_; }
  // Why it ended: the TLS failure, the peer's close, the time-out, or the library's error.
  std::string end_text() const;
  const std::optional<QuicCloseInfo>& close_info() const { return close_info_; }

  // Sends CONNECTION_CLOSE with an application code and reason (once) and ends the connection.
  void close(std::uint64_t code, std::string_view reason, core::Instant now);

  // Streams, as the token exchange uses them.
  std::expected<std::int64_t, RealtimeError> open_bidi_stream();
  // Queues bytes (copied) and, with `fin`, the end of the sending direction; flush sends them.
  void write_stream(std::int64_t id, std::span<const std::uint8_t> data, bool fin);
  struct StreamWriteError {
    bool at_fin = false;  // the bytes went out; finishing the direction failed
    std::string text;
  };
  std::optional<StreamWriteError> stream_write_error(std::int64_t id) const;
  struct StreamIn {
    std::vector<std::uint8_t> data;  // at most `kStreamKeep` bytes; `overflow` says more came
    bool overflow = false;
    bool fin = false;
    bool reset = false;
  };
  static constexpr std::size_t kStreamKeep = 64;
  // The first bidirectional stream the peer opened, if any.
  std::optional<std::int64_t> first_peer_bidi_stream() const { return first_peer_bidi_; }
  const StreamIn* stream_in(std::int64_t id) const;

  // Datagrams. None when either side did not enable them.
  std::optional<std::size_t> max_datagram_size() const;
  bool has_datagram() const { return !datagrams_in_.empty(); }
  std::optional<std::vector<std::uint8_t>> take_datagram();
  // Hands one datagram to the network now: true when it left in a packet, false when no packet
  // could take it at this moment (congestion or pacing, or frames the connection owed filled
  // the packets written), so the caller may offer it again. An error is the connection refusing
  // datagrams (lost, disabled, too large).
  std::expected<bool, RealtimeError> send_datagram(std::span<const std::uint8_t> data, core::Instant now);

 private:
  struct StreamOut {
    std::vector<std::uint8_t> data;  // kept whole until the connection goes: ngtcp2 may resend it
    std::size_t sent = 0;
    bool fin = false;
    bool fin_sent = false;
    std::optional<StreamWriteError> error;
  };
  struct Callbacks;

  std::expected<void, RealtimeError> attach_tls(const QuicTlsConfig& tls);
  void fail(int liberr, core::Instant now);
  void send_packet(std::span<const std::uint8_t> packet);

  UdpSocket& socket_;
  SocketAddress local_;
  SocketAddress remote_;
  struct NativePath;
  std::unique_ptr<NativePath> native_path_;
  QuicTransportConfig config_;
  ngtcp2_conn* conn_ = nullptr;
  TlsSession tls_;
  struct ConnRef;
  std::unique_ptr<ConnRef> conn_ref_;
  std::array<std::uint8_t, 32> reset_secret_{};

  bool handshake_completed_ = false;
  bool ended_ = false;
  std::string tls_failure_;
  std::string local_failure_;
  std::optional<QuicCloseInfo> close_info_;

  std::map<std::int64_t, StreamOut> streams_out_;
  std::map<std::int64_t, StreamIn> streams_in_;
  std::optional<std::int64_t> first_peer_bidi_;
  std::deque<std::vector<std::uint8_t>> datagrams_in_;
  std::size_t datagram_bytes_ = 0;
};

}  // namespace brindlepot::net
