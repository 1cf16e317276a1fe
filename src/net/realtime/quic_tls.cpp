/*
 * Makes the TLS half of a QUIC connection in which the dialing side trusts one throw-away
 * certificate. The accepting side generates a key with a self-signed certificate and loads both
 * into server credentials; the exported DER is the form the dialing side loads as its trust
 * anchor. new_session then turns either kind of credentials into a session prepared for ngtcp2.
 * Both ends take the name from kQuicServerName, so the certificate and the check against it agree.
 * Credentials must outlive the sessions made from them, since GnuTLS keeps a pointer to them.
 */
#include "net/realtime/quic_tls.h"

#include <array>
#include <utility>

#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <ngtcp2/ngtcp2_crypto_gnutls.h>

#include "net/protocol_constants.h"

namespace brindlepot::net {
namespace {

// TLS 1.3 only, the cipher suites and groups QUIC uses, without the middlebox compatibility mode
// QUIC forbids.
constexpr const char* kPriority =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:-CIPHER-ALL:+AES-128-GCM:+AES-256-GCM:+CHACHA20-POLY1305:+AES-128-CCM:"
    "-GROUP-ALL:+GROUP-SECP256R1:+GROUP-X25519:+GROUP-SECP384R1:+GROUP-SECP521R1:%DISABLE_TLS13_COMPAT_MODE";

// Frees a buffer that GnuTLS allocated, on whichever path the scope ends. Still null when the
// export failed, it is harmless to free.
struct Datum {
  gnutls_datum_t value{nullptr, 0};
  ~Datum() { gnutls_free(value.data); }
};

}  // namespace

std::string tls_error_text(int code) { return gnutls_strerror(code); }

// GnuTLS returns zero for success and a negative code for failure; on false the contents of `out`
// must not be used.
bool fill_random(std::span<std::uint8_t> out) {
  return gnutls_rnd(GNUTLS_RND_RANDOM, out.data(), out.size()) == 0;
}

// The source is left with null, so the session is deinitialised once. The GnuTLS object itself
// stays at its address, and raw pointers to it remain valid across the move.
TlsSession::TlsSession(TlsSession&& other) noexcept : session_(std::exchange(other.session_, nullptr)) {}

TlsSession& TlsSession::operator=(TlsSession&& other) noexcept {
  if (this != &other) {
    // The session held so far is released first, or its handle would be lost when the next line
    // overwrites it.
    if (session_ != nullptr) gnutls_deinit(session_);
    session_ = std::exchange(other.session_, nullptr);
  }
  return *this;
}

TlsSession::~TlsSession() {
  if (session_ != nullptr) gnutls_deinit(session_);
}

QuicCertificate::QuicCertificate(QuicCertificate&& other) noexcept
    : certificate_(std::exchange(other.certificate_, nullptr)),
      key_(std::exchange(other.key_, nullptr)),
      der_(std::move(other.der_)) {}

QuicCertificate& QuicCertificate::operator=(QuicCertificate&& other) noexcept {
  if (this != &other) {
    this->~QuicCertificate();
    certificate_ = std::exchange(other.certificate_, nullptr);
    key_ = std::exchange(other.key_, nullptr);
    der_ = std::move(other.der_);
  }
  return *this;
}

QuicCertificate::~QuicCertificate() {
  if (certificate_ != nullptr) gnutls_x509_crt_deinit(certificate_);
  if (key_ != nullptr) gnutls_x509_privkey_deinit(key_);
  certificate_ = nullptr;
  key_ = nullptr;
}

// Each handle is stored in `out` as soon as it exists, so an early return frees whatever was made
// up to that point. The order matters: the key comes first, then the certificate fields, then the
// signature over them, then the export.
std::expected<QuicCertificate, RealtimeError> QuicCertificate::generate() {
  QuicCertificate out;
  int rv = gnutls_x509_privkey_init(&out.key_);
  if (rv < 0) return std::unexpected(RealtimeError(RealtimeError::Kind::Tls, tls_error_text(rv)));
  rv = gnutls_x509_privkey_generate(out.key_, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0);
  if (rv < 0) return std::unexpected(RealtimeError(RealtimeError::Kind::Tls, tls_error_text(rv)));
  rv = gnutls_x509_crt_init(&out.certificate_);
  if (rv < 0) return std::unexpected(RealtimeError(RealtimeError::Kind::Tls, tls_error_text(rv)));
  gnutls_x509_crt_t crt = out.certificate_;

  std::array<std::uint8_t, 16> serial{};
  if (!fill_random(serial)) return std::unexpected(RealtimeError(RealtimeError::Kind::RandomFailed));
  // The two masks keep the first byte between 0x01 and 0x7f: 0x80 becomes 0x00 and then 0x01,
  // while 0xfe becomes 0x7e and then 0x7f. The serial therefore stays 16 bytes long in DER.
  serial[0] &= 0x7f;  // a positive INTEGER
  serial[0] |= 0x01;  // and one without a leading zero byte

  // This name goes into the subject and the alternative name; the client verifies against the same
  // constant.
  const std::string_view name = kQuicServerName;
  // The dialing side checks the validity period with its own clock, which may be far off ours:
  // the certificate lives for one session, so it is valid from the epoch to the end of time.
  if ((rv = gnutls_x509_crt_set_version(crt, 3)) < 0 ||
      (rv = gnutls_x509_crt_set_serial(crt, serial.data(), serial.size())) < 0 ||
      (rv = gnutls_x509_crt_set_activation_time(crt, 0)) < 0 ||
      (rv = gnutls_x509_crt_set_expiration_time(crt, static_cast<time_t>(-1))) < 0 ||
      (rv = gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, name.data(),
                                          static_cast<unsigned>(name.size()))) < 0 ||
      (rv = gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_DNSNAME, name.data(),
                                                 static_cast<unsigned>(name.size()), GNUTLS_FSAN_SET)) < 0 ||
      (rv = gnutls_x509_crt_set_basic_constraints(crt, 0, -1)) < 0 ||
      (rv = gnutls_x509_crt_set_key_usage(crt, GNUTLS_KEY_DIGITAL_SIGNATURE)) < 0 ||
      (rv = gnutls_x509_crt_set_key(crt, out.key_)) < 0 ||
      (rv = gnutls_x509_crt_sign2(crt, crt, out.key_, GNUTLS_DIG_SHA256, 0)) < 0) {
    // The chain above stops at its first failing call, so rv holds that call's code. Signing is
    // its last step because the signature covers the fields set before it; the certificate is
    // passed as its own issuer, which makes it self-signed.
    return std::unexpected(RealtimeError(RealtimeError::Kind::Tls, tls_error_text(rv)));
  }
  Datum der;
  rv = gnutls_x509_crt_export2(crt, GNUTLS_X509_FMT_DER, &der.value);
  if (rv < 0) return std::unexpected(RealtimeError(RealtimeError::Kind::Tls, tls_error_text(rv)));
  // The bytes are copied because the buffer is freed when `der` leaves scope.
  out.der_.assign(der.value.data, der.value.data + der.value.size);
  return out;
}

QuicTlsConfig::QuicTlsConfig(QuicTlsConfig&& other) noexcept
    : credentials_(std::exchange(other.credentials_, nullptr)), server_(other.server_) {}

QuicTlsConfig& QuicTlsConfig::operator=(QuicTlsConfig&& other) noexcept {
  if (this != &other) {
    if (credentials_ != nullptr) gnutls_certificate_free_credentials(credentials_);
    credentials_ = std::exchange(other.credentials_, nullptr);
    server_ = other.server_;
  }
  return *this;
}

QuicTlsConfig::~QuicTlsConfig() {
  if (credentials_ != nullptr) gnutls_certificate_free_credentials(credentials_);
}

std::expected<QuicTlsConfig, NetError> QuicTlsConfig::server(const QuicCertificate& certificate) {
  gnutls_certificate_credentials_t credentials = nullptr;
  int rv = gnutls_certificate_allocate_credentials(&credentials);
  if (rv < 0) return std::unexpected(NetError::config("could not configure QUIC server: " + tls_error_text(rv)));
  // From here the config owns the credentials, so the error return below frees them.
  QuicTlsConfig config(credentials, true);
  gnutls_x509_crt_t chain[] = {certificate.certificate()};
  rv = gnutls_certificate_set_x509_key(credentials, chain, 1, certificate.key());
  if (rv < 0) return std::unexpected(NetError::config("could not configure QUIC server: " + tls_error_text(rv)));
  return config;
}

std::expected<QuicTlsConfig, NetError> QuicTlsConfig::client(std::span<const std::uint8_t> pinned_der) {
  gnutls_certificate_credentials_t credentials = nullptr;
  int rv = gnutls_certificate_allocate_credentials(&credentials);
  if (rv < 0) return std::unexpected(NetError::config("could not configure QUIC client: " + tls_error_text(rv)));
  QuicTlsConfig config(credentials, false);
  const gnutls_datum_t der{const_cast<unsigned char*>(pinned_der.data()), static_cast<unsigned>(pinned_der.size())};
  // On success this call returns the number of certificates it loaded, not zero. One pinned
  // certificate gives 1; a result of 0 means no anchor was found and is turned into an error
  // below, so no client config exists without something to verify against.
  rv = gnutls_certificate_set_x509_trust_mem(credentials, &der, GNUTLS_X509_FMT_DER);
  if (rv < 0) return std::unexpected(NetError::config("invalid pinned QUIC certificate: " + tls_error_text(rv)));
  if (rv == 0) {
    return std::unexpected(NetError::config("invalid pinned QUIC certificate: " +
                                            tls_error_text(GNUTLS_E_NO_CERTIFICATE_FOUND)));
  }
  return config;
}

std::expected<TlsSession, RealtimeError> QuicTlsConfig::new_session() const {
  gnutls_session_t raw = nullptr;
  // QUIC does not use the TLS EndOfEarlyData message, so the flag keeps GnuTLS from sending or
  // expecting it.
  int rv = gnutls_init(&raw, (server_ ? GNUTLS_SERVER : GNUTLS_CLIENT) | GNUTLS_NO_END_OF_EARLY_DATA);
  if (rv < 0) return std::unexpected(RealtimeError(RealtimeError::Kind::Tls, tls_error_text(rv)));
  TlsSession session(raw);
  rv = server_ ? ngtcp2_crypto_gnutls_configure_server_session(raw)
               : ngtcp2_crypto_gnutls_configure_client_session(raw);
  // The helper's result is not a GnuTLS error code, so it gets its own error kind rather than a
  // TLS text.
  if (rv != 0) return std::unexpected(RealtimeError(RealtimeError::Kind::CryptoHelperRefused));
  if ((rv = gnutls_priority_set_direct(raw, kPriority, nullptr)) < 0 ||
      (rv = gnutls_credentials_set(raw, GNUTLS_CRD_CERTIFICATE, credentials_)) < 0) {
    return std::unexpected(RealtimeError(RealtimeError::Kind::Tls, tls_error_text(rv)));
  }
  if (!server_) {
    const std::string_view name = kQuicServerName;
    // Sends the name to the server as SNI. The length is passed separately and leaves out a
    // terminator.
    rv = gnutls_server_name_set(raw, GNUTLS_NAME_DNS, name.data(), name.size());
    if (rv < 0) return std::unexpected(RealtimeError(RealtimeError::Kind::Tls, tls_error_text(rv)));
    // GnuTLS keeps the pointer, not a copy.
    static const std::string kVerifiedName(kQuicServerName);
    // Verification becomes part of the handshake: a chain that does not lead to the pinned anchor,
    // or a certificate for another name, makes the handshake fail without a separate check by the
    // caller.
    gnutls_session_set_verify_cert(raw, kVerifiedName.c_str(), 0);
  }
  return session;
}

}  // namespace brindlepot::net
