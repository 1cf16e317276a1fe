#include "core/base/sha256.h"

#include <memory>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

namespace brindlepot::core {

#ifdef _WIN32
struct Sha256::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~State() {
    if (hash != nullptr) BCryptDestroyHash(hash);
  }
};

namespace {
// One provider for the process; opening it is the expensive step.
BCRYPT_ALG_HANDLE sha256_provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    return BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0 ? handle : nullptr;
  }();
  return provider;
}
}  // namespace

Sha256::Sha256() : state_(std::make_unique<State>()) {
  const BCRYPT_ALG_HANDLE provider = sha256_provider();
  if (provider == nullptr || BCryptCreateHash(provider, &state_->hash, nullptr, 0, nullptr, 0, 0) != 0) {
    throw std::runtime_error("could not create a SHA-256 hash");
  }
}

Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> data) {
  // BCryptHashData takes a ULONG length; feed large inputs in pieces.
  while (!data.empty()) {
    const auto n = static_cast<ULONG>(std::min<std::size_t>(data.size(), 1u << 30));
    BCryptHashData(state_->hash, const_cast<PUCHAR>(data.data()), n, 0);
    data = data.subspan(n);
  }
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  return digest;
}
#else
struct Sha256::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (state_->ctx == nullptr || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("could not create a SHA-256 hash");
  }
}

Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> data) { EVP_DigestUpdate(state_->ctx, data.data(), data.size()); }

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->ctx, digest.data(), &length);
  return digest;
}
#endif

void Sha256::update(std::string_view data) {
  update(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

Sha256Digest sha256(std::span<const std::uint8_t> data) {
  Sha256 hash;
  hash.update(data);
  return hash.finish();
}

Sha256Digest sha256(std::string_view data) {
  Sha256 hash;
  hash.update(data);
  return hash.finish();
}

}  // namespace brindlepot::core
