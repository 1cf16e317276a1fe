#include "net/realtime/quic_connection.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <set>

#include <fmt/format.h>
#include <gnutls/gnutls.h>
#include <ngtcp2/ngtcp2.h>
#include <ngtcp2/ngtcp2_crypto.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/socket.h>
#endif

namespace brindlepot::net {
namespace {

// Large enough for any packet ngtcp2 writes with its default payload limit (1452 bytes).
constexpr std::size_t kPacketBuffer = 1500;
constexpr std::size_t kCidLength = 18;
constexpr std::uint64_t kMaxDatagramFrame = 65'535;
constexpr int kMaxPacketsPerFlush = 64;

ngtcp2_tstamp to_tstamp(core::Instant at) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
  return ns > 0 ? static_cast<ngtcp2_tstamp>(ns) : 0;
}

ngtcp2_duration to_duration(core::Duration duration) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
  return ns > 0 ? static_cast<ngtcp2_duration>(ns) : 0;
}

// The library's defaults, started at `now`, with the configured handshake limit (none: no limit).
ngtcp2_settings connection_settings(const QuicTransportConfig& config, core::Instant now) {
  ngtcp2_settings settings;
  ngtcp2_settings_default(&settings);
  settings.initial_ts = to_tstamp(now);
  settings.handshake_timeout =
      config.handshake_timeout ? to_duration(*config.handshake_timeout) : std::numeric_limits<ngtcp2_duration>::max();
  return settings;
}

void transport_params(ngtcp2_transport_params& params, const QuicTransportConfig& config) {
  ngtcp2_transport_params_default(&params);
  params.initial_max_stream_data_bidi_local = 256 * 1024;
  params.initial_max_stream_data_bidi_remote = 256 * 1024;
  params.initial_max_stream_data_uni = 256 * 1024;
  params.initial_max_data = 1024 * 1024;
  params.initial_max_streams_bidi = 100;
  params.initial_max_streams_uni = 100;
  params.max_idle_timeout = to_duration(config.idle_timeout);
  params.max_datagram_frame_size = config.datagrams ? kMaxDatagramFrame : 0;
  // Both ends keep one path: the socket they set up on.
  params.disable_active_migration = 1;
}

std::string alert_text(std::uint8_t alert) {
  const char* name = gnutls_alert_get_name(static_cast<gnutls_alert_description_t>(alert));
  return name != nullptr ? fmt::format("TLS alert {} ({})", alert, name) : fmt::format("TLS alert {}", alert);
}

}  // namespace

// The connection's one path in the system's address form, which the QUIC library reads through
// pointers for the connection's whole life.
struct QuicConnection::NativePath {
  NativePath(const SocketAddress& local_address, const SocketAddress& remote_address)
      : local_length(to_sockaddr(local_address, local)), remote_length(to_sockaddr(remote_address, remote)) {}

  ngtcp2_path path() {
    ngtcp2_path out{};
    out.local.addr = reinterpret_cast<ngtcp2_sockaddr*>(&local);
    out.local.addrlen = static_cast<ngtcp2_socklen>(local_length);
    out.remote.addr = reinterpret_cast<ngtcp2_sockaddr*>(&remote);
    out.remote.addrlen = static_cast<ngtcp2_socklen>(remote_length);
    return out;
  }

  sockaddr_storage local{};
  sockaddr_storage remote{};
  std::size_t local_length;
  std::size_t remote_length;
};

struct QuicConnection::ConnRef {
  ngtcp2_crypto_conn_ref ref{};
};

struct QuicConnection::Callbacks {
  static QuicConnection& self(void* user_data) { return *static_cast<QuicConnection*>(user_data); }

  static ngtcp2_conn* get_conn(ngtcp2_crypto_conn_ref* ref) {
    return static_cast<QuicConnection*>(ref->user_data)->conn_;
  }

  static int recv_crypto_data(ngtcp2_conn* conn, ngtcp2_crypto_level level, uint64_t, const uint8_t* data,
                              size_t length, void* user_data) {
    if (ngtcp2_crypto_read_write_crypto_data(conn, level, data, length) == 0) return 0;
    QuicConnection& connection = self(user_data);
    if (connection.tls_failure_.empty()) {
      const unsigned status = gnutls_session_get_verify_cert_status(connection.tls_.get());
      gnutls_datum_t printed{nullptr, 0};
      if (status != 0 && gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &printed, 0) == 0) {
        connection.tls_failure_ =
            fmt::format("certificate verification failed: {}",
                        std::string_view(reinterpret_cast<const char*>(printed.data), printed.size));
        gnutls_free(printed.data);
      } else {
        const std::uint8_t alert = ngtcp2_conn_get_tls_alert(conn);
        connection.tls_failure_ = alert != 0 ? "TLS handshake failed: " + alert_text(alert) : "TLS handshake failed";
      }
    }
    const int tls_error = ngtcp2_conn_get_tls_error(conn);
    return tls_error != 0 ? tls_error : NGTCP2_ERR_CRYPTO;
  }

  static int handshake_completed(ngtcp2_conn*, void* user_data) {
    self(user_data).handshake_completed_ = true;
    return 0;
  }

  static int stream_open(ngtcp2_conn* conn, int64_t stream_id, void* user_data) {
    QuicConnection& connection = self(user_data);
    if (!connection.first_peer_bidi_ && ngtcp2_is_bidi_stream(stream_id) != 0 &&
        ngtcp2_conn_is_local_stream(conn, stream_id) == 0) {
      connection.first_peer_bidi_ = stream_id;
    }
    return 0;
  }

  static int recv_stream_data(ngtcp2_conn* conn, uint32_t flags, int64_t stream_id, uint64_t, const uint8_t* data,
                              size_t length, void* user_data, void*) {
    StreamIn& in = self(user_data).streams_in_[stream_id];
    const std::size_t room = kStreamKeep - in.data.size();
    if (length > room) in.overflow = true;
    in.data.insert(in.data.end(), data, data + std::min(length, room));
    if ((flags & NGTCP2_STREAM_DATA_FLAG_FIN) != 0) in.fin = true;
    ngtcp2_conn_extend_max_stream_offset(conn, stream_id, length);
    ngtcp2_conn_extend_max_offset(conn, length);
    return 0;
  }

  static int stream_reset(ngtcp2_conn*, int64_t stream_id, uint64_t, uint64_t, void* user_data, void*) {
    self(user_data).streams_in_[stream_id].reset = true;
    return 0;
  }

  static int recv_datagram(ngtcp2_conn*, uint32_t, const uint8_t* data, size_t length, void* user_data) {
    QuicConnection& connection = self(user_data);
    connection.datagrams_in_.emplace_back(data, data + length);
    connection.datagram_bytes_ += length;
    while (connection.datagram_bytes_ > connection.config_.datagram_receive_buffer &&
           !connection.datagrams_in_.empty()) {
      connection.datagram_bytes_ -= connection.datagrams_in_.front().size();
      connection.datagrams_in_.pop_front();
    }
    return 0;
  }

  static void rand(uint8_t* dest, size_t length, const ngtcp2_rand_ctx*) {
    (void)fill_random(std::span<std::uint8_t>(dest, length));
  }

  static int get_new_connection_id(ngtcp2_conn*, ngtcp2_cid* cid, uint8_t* token, size_t length, void* user_data) {
    QuicConnection& connection = self(user_data);
    if (!fill_random(std::span<std::uint8_t>(cid->data, length))) return NGTCP2_ERR_CALLBACK_FAILURE;
    cid->datalen = length;
    if (ngtcp2_crypto_generate_stateless_reset_token(token, connection.reset_secret_.data(),
                                                     connection.reset_secret_.size(), cid) != 0) {
      return NGTCP2_ERR_CALLBACK_FAILURE;
    }
    return 0;
  }

  static ngtcp2_callbacks make(bool server) {
    ngtcp2_callbacks callbacks{};
    if (server) {
      callbacks.recv_client_initial = ngtcp2_crypto_recv_client_initial_cb;
    } else {
      callbacks.client_initial = ngtcp2_crypto_client_initial_cb;
      callbacks.recv_retry = ngtcp2_crypto_recv_retry_cb;
    }
    callbacks.recv_crypto_data = recv_crypto_data;
    callbacks.encrypt = ngtcp2_crypto_encrypt_cb;
    callbacks.decrypt = ngtcp2_crypto_decrypt_cb;
    callbacks.hp_mask = ngtcp2_crypto_hp_mask_cb;
    callbacks.update_key = ngtcp2_crypto_update_key_cb;
    callbacks.delete_crypto_aead_ctx = ngtcp2_crypto_delete_crypto_aead_ctx_cb;
    callbacks.delete_crypto_cipher_ctx = ngtcp2_crypto_delete_crypto_cipher_ctx_cb;
    callbacks.get_path_challenge_data = ngtcp2_crypto_get_path_challenge_data_cb;
    callbacks.version_negotiation = ngtcp2_crypto_version_negotiation_cb;
    callbacks.rand = rand;
    callbacks.get_new_connection_id = get_new_connection_id;
    callbacks.handshake_completed = handshake_completed;
    callbacks.stream_open = stream_open;
    callbacks.recv_stream_data = recv_stream_data;
    callbacks.stream_reset = stream_reset;
    callbacks.recv_datagram = recv_datagram;
    return callbacks;
  }
};

QuicConnection::QuicConnection(Key, UdpSocket& socket, const SocketAddress& local, const SocketAddress& remote,
                               const QuicTransportConfig& config)
    : socket_(socket),
      local_(local),
      remote_(remote),
      native_path_(std::make_unique<NativePath>(local, remote)),
      config_(config),
      conn_ref_(std::make_unique<ConnRef>()) {
  conn_ref_->ref.get_conn = Callbacks::get_conn;
  conn_ref_->ref.user_data = this;
}

QuicConnection::~QuicConnection() {
  if (conn_ != nullptr) ngtcp2_conn_del(conn_);
}

std::expected<void, RealtimeError> QuicConnection::attach_tls(const QuicTlsConfig& tls) {
  auto session = tls.new_session();
  if (!session) return std::unexpected(session.error());
  tls_ = std::move(*session);
  gnutls_session_set_ptr(tls_.get(), &conn_ref_->ref);
  ngtcp2_conn_set_tls_native_handle(conn_, tls_.get());
  ngtcp2_conn_set_keep_alive_timeout(conn_, to_duration(config_.keep_alive));
  return {};
}

std::expected<std::unique_ptr<QuicConnection>, RealtimeError> QuicConnection::dial(
    const QuicTlsConfig& tls, UdpSocket& socket, const SocketAddress& local, const SocketAddress& remote,
    const QuicTransportConfig& config, core::Instant now) {
  auto connection = std::make_unique<QuicConnection>(Key{}, socket, local, remote, config);
  ngtcp2_cid dcid{};
  ngtcp2_cid scid{};
  dcid.datalen = kCidLength;
  scid.datalen = kCidLength;
  if (!fill_random(connection->reset_secret_) || !fill_random(std::span<std::uint8_t>(dcid.data, kCidLength)) ||
      !fill_random(std::span<std::uint8_t>(scid.data, kCidLength))) {
    return std::unexpected(RealtimeError(RealtimeError::Kind::RandomFailed));
  }
  const ngtcp2_path path = connection->native_path_->path();
  const ngtcp2_callbacks callbacks = Callbacks::make(false);
  const ngtcp2_settings settings = connection_settings(config, now);
  ngtcp2_transport_params params;
  transport_params(params, config);
  const int rv = ngtcp2_conn_client_new(&connection->conn_, &dcid, &scid, &path, NGTCP2_PROTO_VER_V1, &callbacks,
                                        &settings, &params, nullptr, connection.get());
  if (rv != 0) return std::unexpected(RealtimeError(RealtimeError::Kind::Quic, ngtcp2_strerror(rv)));
  if (auto attached = connection->attach_tls(tls); !attached) return std::unexpected(attached.error());
  return connection;
}

std::expected<std::unique_ptr<QuicConnection>, RealtimeError> QuicConnection::accept(
    const QuicTlsConfig& tls, UdpSocket& socket, const SocketAddress& local, const SocketAddress& remote,
    std::span<const std::uint8_t> first_packet, const QuicTransportConfig& config, core::Instant now) {
  ngtcp2_pkt_hd header{};
  if (ngtcp2_accept(&header, first_packet.data(), first_packet.size()) != 0) {
    return std::unexpected(RealtimeError(RealtimeError::Kind::NotFirstPacket));
  }
  auto connection = std::make_unique<QuicConnection>(Key{}, socket, local, remote, config);
  ngtcp2_cid scid{};
  scid.datalen = kCidLength;
  if (!fill_random(connection->reset_secret_) || !fill_random(std::span<std::uint8_t>(scid.data, kCidLength))) {
    return std::unexpected(RealtimeError(RealtimeError::Kind::RandomFailed));
  }
  const ngtcp2_path path = connection->native_path_->path();
  const ngtcp2_callbacks callbacks = Callbacks::make(true);
  const ngtcp2_settings settings = connection_settings(config, now);
  ngtcp2_transport_params params;
  transport_params(params, config);
  params.original_dcid = header.dcid;
  const int rv = ngtcp2_conn_server_new(&connection->conn_, &header.scid, &scid, &path, header.version, &callbacks,
                                        &settings, &params, nullptr, connection.get());
  if (rv != 0) return std::unexpected(RealtimeError(RealtimeError::Kind::Quic, ngtcp2_strerror(rv)));
  if (auto attached = connection->attach_tls(tls); !attached) return std::unexpected(attached.error());
  return connection;
}

void QuicConnection::send_packet(std::span<const std::uint8_t> packet) {
  (void)socket_.try_send_to(packet, remote_);
}

void QuicConnection::receive(std::span<const std::uint8_t> packet, core::Instant now) {
  if (ended_) return;
  const ngtcp2_path path = native_path_->path();
  ngtcp2_pkt_info info{};
  const int rv = ngtcp2_conn_read_pkt(conn_, &path, &info, packet.data(), packet.size(), to_tstamp(now));
  if (rv == 0) return;
  if (rv == NGTCP2_ERR_DRAINING) {
    ngtcp2_connection_close_error error{};
    ngtcp2_conn_get_connection_close_error(conn_, &error);
    close_info_ = QuicCloseInfo{
        .by_peer = true,
        .application = error.type == NGTCP2_CONNECTION_CLOSE_ERROR_CODE_TYPE_APPLICATION,
        .code = error.error_code,
        .reason =
            std::string(reinterpret_cast<const char*>(error.reason), error.reason == nullptr ? 0 : error.reasonlen),
    };
    ended_ = true;
    return;
  }
  if (rv == NGTCP2_ERR_DROP_CONN || rv == NGTCP2_ERR_RETRY) {
    local_failure_ = ngtcp2_strerror(rv);
    ended_ = true;
    return;
  }
  fail(rv, now);
}

void QuicConnection::fail(int liberr, core::Instant now) {
  if (ended_) return;
  ended_ = true;
  if (liberr == NGTCP2_ERR_IDLE_CLOSE) {
    local_failure_ = "idle timeout";
    return;
  }
  if (liberr == NGTCP2_ERR_HANDSHAKE_TIMEOUT) {
    local_failure_ = "handshake timed out";
    return;
  }
  if (local_failure_.empty()) local_failure_ = ngtcp2_strerror(liberr);
  ngtcp2_connection_close_error error;
  ngtcp2_connection_close_error_default(&error);
  if (liberr == NGTCP2_ERR_CRYPTO) {
    ngtcp2_connection_close_error_set_transport_error_tls_alert(&error, ngtcp2_conn_get_tls_alert(conn_), nullptr, 0);
  } else {
    ngtcp2_connection_close_error_set_transport_error_liberr(&error, liberr, nullptr, 0);
  }
  std::array<std::uint8_t, kPacketBuffer> buffer{};
  ngtcp2_path_storage storage;
  ngtcp2_path_storage_zero(&storage);
  ngtcp2_pkt_info info{};
  const ngtcp2_ssize n = ngtcp2_conn_write_connection_close(conn_, &storage.path, &info, buffer.data(), buffer.size(),
                                                            &error, to_tstamp(now));
  if (n > 0) send_packet(std::span(buffer.data(), static_cast<std::size_t>(n)));
}

void QuicConnection::close(std::uint64_t code, std::string_view reason, core::Instant now) {
  if (ended_) return;
  ended_ = true;
  close_info_ = QuicCloseInfo{.by_peer = false, .application = true, .code = code, .reason = std::string(reason)};
  ngtcp2_connection_close_error error;
  ngtcp2_connection_close_error_default(&error);
  ngtcp2_connection_close_error_set_application_error(
      &error, code, reinterpret_cast<const std::uint8_t*>(reason.data()), reason.size());
  std::array<std::uint8_t, kPacketBuffer> buffer{};
  ngtcp2_path_storage storage;
  ngtcp2_path_storage_zero(&storage);
  ngtcp2_pkt_info info{};
  const ngtcp2_ssize n = ngtcp2_conn_write_connection_close(conn_, &storage.path, &info, buffer.data(), buffer.size(),
                                                            &error, to_tstamp(now));
  if (n > 0) send_packet(std::span(buffer.data(), static_cast<std::size_t>(n)));
}

void QuicConnection::handle_timer(core::Instant now) {
  if (ended_) return;
  const ngtcp2_tstamp ts = to_tstamp(now);
  if (ts < ngtcp2_conn_get_expiry(conn_)) return;
  const int rv = ngtcp2_conn_handle_expiry(conn_, ts);
  if (rv != 0) fail(rv, now);
}

core::Instant QuicConnection::next_timer() const {
  const ngtcp2_tstamp expiry = ngtcp2_conn_get_expiry(conn_);
  if (ended_ || expiry == std::numeric_limits<ngtcp2_tstamp>::max()) return core::Instant::max();
  return core::Instant(std::chrono::duration_cast<core::Duration>(std::chrono::nanoseconds(expiry)));
}

void QuicConnection::flush(core::Instant now) {
  if (ended_) return;
  const ngtcp2_tstamp ts = to_tstamp(now);
  std::array<std::uint8_t, kPacketBuffer> buffer{};
  std::set<std::int64_t> blocked;
  for (int i = 0; i < kMaxPacketsPerFlush; ++i) {
    std::int64_t stream_id = -1;
    StreamOut* out = nullptr;
    for (auto& [id, candidate] : streams_out_) {
      const bool pending = candidate.sent < candidate.data.size() || (candidate.fin && !candidate.fin_sent);
      if (pending && !candidate.error && !blocked.contains(id)) {
        stream_id = id;
        out = &candidate;
        break;
      }
    }
    ngtcp2_vec vec{};
    std::uint32_t flags = NGTCP2_WRITE_STREAM_FLAG_NONE;
    if (out != nullptr) {
      vec.base = out->data.data() + out->sent;
      vec.len = out->data.size() - out->sent;
      if (out->fin) flags |= NGTCP2_WRITE_STREAM_FLAG_FIN;
    }
    ngtcp2_path_storage storage;
    ngtcp2_path_storage_zero(&storage);
    ngtcp2_pkt_info info{};
    ngtcp2_ssize written_data = -1;
    const ngtcp2_ssize n =
        ngtcp2_conn_writev_stream(conn_, &storage.path, &info, buffer.data(), buffer.size(), &written_data, flags,
                                  stream_id, out != nullptr ? &vec : nullptr, out != nullptr ? 1 : 0, ts);
    if (n < 0) {
      if (out != nullptr && n == NGTCP2_ERR_STREAM_DATA_BLOCKED) {
        blocked.insert(stream_id);
        continue;
      }
      if (out != nullptr && (n == NGTCP2_ERR_STREAM_SHUT_WR || n == NGTCP2_ERR_STREAM_NOT_FOUND)) {
        out->error =
            StreamWriteError{.at_fin = out->sent == out->data.size(), .text = ngtcp2_strerror(static_cast<int>(n))};
        continue;
      }
      fail(static_cast<int>(n), now);
      return;
    }
    if (out != nullptr && written_data >= 0) {
      out->sent += static_cast<std::size_t>(written_data);
      if (out->fin && out->sent == out->data.size()) out->fin_sent = true;
    }
    if (n == 0) break;
    send_packet(std::span(buffer.data(), static_cast<std::size_t>(n)));
  }
  ngtcp2_conn_update_pkt_tx_time(conn_, ts);
}

std::string QuicConnection::end_text() const {
  if (!tls_failure_.empty()) return tls_failure_;
  if (close_info_ && close_info_->by_peer) {
    const QuicCloseInfo& info = *close_info_;
    if (info.application) {
      return info.reason.empty() ? fmt::format("closed by peer: code {}", info.code)
                                 : fmt::format("closed by peer: {} (code {})", info.reason, info.code);
    }
    if ((info.code & ~std::uint64_t{0xff}) == NGTCP2_CRYPTO_ERROR) {
      return "closed by peer: " + alert_text(static_cast<std::uint8_t>(info.code & 0xff));
    }
    return info.reason.empty() ? fmt::format("closed by peer: transport error {:#x}", info.code)
                               : fmt::format("closed by peer: {} (transport error {:#x})", info.reason, info.code);
  }
  if (close_info_) return fmt::format("closed locally: {}", close_info_->reason);
  if (!local_failure_.empty()) return local_failure_;
  return ended_ ? "connection closed" : "connection open";
}

std::expected<std::int64_t, RealtimeError> QuicConnection::open_bidi_stream() {
  if (ended_) return std::unexpected(RealtimeError(RealtimeError::Kind::ConnectionEnded, end_text()));
  std::int64_t id = -1;
  const int rv = ngtcp2_conn_open_bidi_stream(conn_, &id, nullptr);
  if (rv != 0) return std::unexpected(RealtimeError(RealtimeError::Kind::Quic, ngtcp2_strerror(rv)));
  return id;
}

void QuicConnection::write_stream(std::int64_t id, std::span<const std::uint8_t> data, bool fin) {
  StreamOut& out = streams_out_[id];
  out.data.insert(out.data.end(), data.begin(), data.end());
  out.fin = out.fin || fin;
}

std::optional<QuicConnection::StreamWriteError> QuicConnection::stream_write_error(std::int64_t id) const {
  const auto found = streams_out_.find(id);
  if (found == streams_out_.end()) return std::nullopt;
  return found->second.error;
}

const QuicConnection::StreamIn* QuicConnection::stream_in(std::int64_t id) const {
  const auto found = streams_in_.find(id);
  return found == streams_in_.end() ? nullptr : &found->second;
}

std::optional<std::size_t> QuicConnection::max_datagram_size() const {
  if (!config_.datagrams || conn_ == nullptr) return std::nullopt;
  const ngtcp2_transport_params* remote = ngtcp2_conn_get_remote_transport_params(conn_);
  if (remote == nullptr || remote->max_datagram_frame_size == 0) return std::nullopt;
  return static_cast<std::size_t>(remote->max_datagram_frame_size);
}

std::optional<std::vector<std::uint8_t>> QuicConnection::take_datagram() {
  if (datagrams_in_.empty()) return std::nullopt;
  std::vector<std::uint8_t> datagram = std::move(datagrams_in_.front());
  datagrams_in_.pop_front();
  datagram_bytes_ -= datagram.size();
  return datagram;
}

std::expected<bool, RealtimeError> QuicConnection::send_datagram(std::span<const std::uint8_t> data, core::Instant now) {
  if (ended_) return std::unexpected(RealtimeError(RealtimeError::Kind::ConnectionEnded, end_text()));
  const ngtcp2_tstamp ts = to_tstamp(now);
  std::array<std::uint8_t, kPacketBuffer> buffer{};
  ngtcp2_vec vec{const_cast<std::uint8_t*>(data.data()), data.size()};
  // Pending acknowledgements or retransmissions can fill a packet first; a few tries get the
  // datagram into one of the next packets.
  bool taken = false;
  for (int attempt = 0; attempt < 4 && !taken; ++attempt) {
    ngtcp2_path_storage storage;
    ngtcp2_path_storage_zero(&storage);
    ngtcp2_pkt_info info{};
    int accepted = 0;
    const ngtcp2_ssize n = ngtcp2_conn_writev_datagram(conn_, &storage.path, &info, buffer.data(), buffer.size(),
                                                       &accepted, NGTCP2_WRITE_DATAGRAM_FLAG_NONE, 0, &vec, 1, ts);
    if (n < 0) {
      const int rv = static_cast<int>(n);
      if (rv == NGTCP2_ERR_INVALID_STATE || rv == NGTCP2_ERR_INVALID_ARGUMENT) {
        return std::unexpected(RealtimeError(RealtimeError::Kind::Quic, ngtcp2_strerror(rv)));
      }
      fail(rv, now);
      return std::unexpected(RealtimeError(RealtimeError::Kind::ConnectionEnded, end_text()));
    }
    if (n == 0) break;  // congestion- or pacing-limited
    send_packet(std::span(buffer.data(), static_cast<std::size_t>(n)));
    taken = accepted != 0;
  }
  ngtcp2_conn_update_pkt_tx_time(conn_, ts);
  return taken;
}

}  // namespace brindlepot::net
