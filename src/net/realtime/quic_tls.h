#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/net_error.h"
#include "net/realtime_error.h"

struct gnutls_certificate_credentials_st;
struct gnutls_session_int;
struct gnutls_x509_crt_int;
struct gnutls_x509_privkey_int;

// TLS for the QUIC motion channel: the accepting side's throw-away certificate and the dialing
// side's trust in exactly that certificate. Every GnuTLS handle lives in an owner declared here.
namespace brindlepot::net {

// Owns a gnutls_session_t.
class TlsSession {
 public:
  TlsSession() = default;
  TlsSession(TlsSession&& other) noexcept;
  TlsSession& operator=(TlsSession&& other) noexcept;
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;
  ~TlsSession();

  gnutls_session_int* get() const { return session_; }

 private:
  friend class QuicTlsConfig;
  explicit TlsSession(gnutls_session_int* session) : session_(session) {}
  gnutls_session_int* session_ = nullptr;
};

// A freshly generated ECDSA P-256 key and the self-signed certificate (ECDSA-SHA256) whose only
// subject alternative name is the fixed QUIC server name. The key never leaves memory.
class QuicCertificate {
 public:
  // Error: the generator's own text.
  static std::expected<QuicCertificate, RealtimeError> generate();

  QuicCertificate(QuicCertificate&&) noexcept;
  QuicCertificate& operator=(QuicCertificate&&) noexcept;
  ~QuicCertificate();

  const std::vector<std::uint8_t>& der() const { return der_; }
  gnutls_x509_crt_int* certificate() const { return certificate_; }
  gnutls_x509_privkey_int* key() const { return key_; }

 private:
  QuicCertificate() = default;
  gnutls_x509_crt_int* certificate_ = nullptr;
  gnutls_x509_privkey_int* key_ = nullptr;
  std::vector<std::uint8_t> der_;
};

// The credentials one side's TLS sessions are made from: the server's certificate and key, or the
// client's single trust anchor. Safe to move into the motion thread.
class QuicTlsConfig {
 public:
  // "could not configure QUIC server: …"
  static std::expected<QuicTlsConfig, NetError> server(const QuicCertificate& certificate);
  // "invalid pinned QUIC certificate: …" for DER the trust store refuses; "could not configure
  // QUIC client: …" for other failures. Sessions verify the server's chain against this anchor
  // alone, including the server name.
  static std::expected<QuicTlsConfig, NetError> client(std::span<const std::uint8_t> pinned_der);

  QuicTlsConfig(QuicTlsConfig&&) noexcept;
  QuicTlsConfig& operator=(QuicTlsConfig&&) noexcept;
  ~QuicTlsConfig();

  bool is_server() const { return server_; }
  // A session ready for the QUIC crypto helper; error: the TLS library's text.
  std::expected<TlsSession, RealtimeError> new_session() const;

 private:
  QuicTlsConfig(gnutls_certificate_credentials_st* credentials, bool server)
      : credentials_(credentials), server_(server) {}
  gnutls_certificate_credentials_st* credentials_ = nullptr;
  bool server_ = false;
};

// The TLS library's text for an error code.
std::string tls_error_text(int code);

// Cryptographically strong random bytes; false when the generator failed.
bool fill_random(std::span<std::uint8_t> out);

}  // namespace brindlepot::net
