#include "net/x25519_key.h"

#include <memory>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace brindlepot::net {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

std::string openssl_failure(const char* step) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return step;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return std::string(step) + ": " + text;
}

std::expected<void, std::string> read_raw(EVP_PKEY* key, X25519KeyPair& pair, bool with_private) {
  std::size_t length = pair.public_key.size();
  if (EVP_PKEY_get_raw_public_key(key, pair.public_key.data(), &length) != 1 || length != 32) {
    return std::unexpected(openssl_failure("reading the public key"));
  }
  if (!with_private) return {};
  length = pair.private_key.size();
  if (EVP_PKEY_get_raw_private_key(key, pair.private_key.data(), &length) != 1 || length != 32) {
    return std::unexpected(openssl_failure("reading the private key"));
  }
  return {};
}

}  // namespace

std::expected<X25519KeyPair, std::string> generate_x25519_key_pair() {
  const PkeyCtxPtr context(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1) return std::unexpected(openssl_failure("X25519 set-up"));
  EVP_PKEY* raw = nullptr;
  if (EVP_PKEY_keygen(context.get(), &raw) != 1) return std::unexpected(openssl_failure("X25519 key generation"));
  const PkeyPtr key(raw);
  X25519KeyPair pair;
  if (auto read = read_raw(key.get(), pair, true); !read) {
    wipe_secret(pair.private_key.data(), pair.private_key.size());
    return std::unexpected(read.error());
  }
  return pair;
}

std::expected<X25519Key, std::string> x25519_public_key(const X25519Key& private_key) {
  const PkeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, private_key.data(), private_key.size()));
  if (!key) return std::unexpected(openssl_failure("X25519 private key"));
  X25519KeyPair pair;
  if (auto read = read_raw(key.get(), pair, false); !read) return std::unexpected(read.error());
  return pair.public_key;
}

void wipe_secret(void* data, std::size_t size) { OPENSSL_cleanse(data, size); }

}  // namespace brindlepot::net
