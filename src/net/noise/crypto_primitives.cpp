/*
 * Provides the Noise primitives on top of OpenSSL: X25519 key agreement, BLAKE2s hashing, HMAC,
 * the two-output HKDF and ChaCha20-Poly1305. Algorithm handles are fetched once into a shared
 * constant table, and crypto_available() tells whether the fetch found everything. Call it before
 * hashing, because the hash and MAC functions report a missing algorithm as std::bad_alloc. Key
 * handling and the AEAD calls return NoiseError for bad input, while unexpected OpenSSL failures
 * inside the AEAD calls also throw.
 */
#include "net/noise/crypto_primitives.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <new>

#include "net/noise/openssl_handles.h"

namespace brindlepot::net::noise {
namespace {

constexpr char kBlake2sName[] = "BLAKE2S-256";

// An empty handle or a false flag means that OpenSSL did not offer the algorithm; users of the
// table check for that themselves.
struct Algorithms {
  ossl::Md blake2s;
  ossl::Cipher chacha_poly;
  ossl::Mac hmac;
  // HMAC already bound to BLAKE2s; duplicating it is much cheaper than binding each time.
  ossl::MacCtx hmac_blake2s;
  bool x25519 = false;

  // The plain hmac handle needs no test of its own, since hmac_blake2s can only be set when it was
  // fetched.
  bool complete() const { return blake2s && chacha_poly && hmac_blake2s && x25519; }
};

// Fetched once: an implicit fetch on every call would cost more than hashing a handshake message.
const Algorithms& algorithms() {
  // Initialisation of a local static runs once even when several threads arrive together. A failed
  // fetch is kept as well, so an algorithm missing at first use stays missing for the life of the
  // process.
  static const Algorithms algos = [] {
    Algorithms a;
    a.blake2s.reset(EVP_MD_fetch(nullptr, kBlake2sName, nullptr));
    a.chacha_poly.reset(EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr));
    a.hmac.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (a.hmac) {
      a.hmac_blake2s.reset(EVP_MAC_CTX_new(a.hmac.get()));
      // The parameter constructor wants a writable char pointer, hence this copy. The size of 0
      // passed below makes OpenSSL measure the string, so the terminator must be copied too.
      char digest_name[sizeof kBlake2sName];
      std::copy(std::begin(kBlake2sName), std::end(kBlake2sName), digest_name);
      const OSSL_PARAM params[] = {
          OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest_name, 0),
          OSSL_PARAM_construct_end(),
      };
      // A context without its digest would fail only when used; dropping it lets complete() report
      // the lack up front.
      if (a.hmac_blake2s && EVP_MAC_CTX_set_params(a.hmac_blake2s.get(), params) != 1) a.hmac_blake2s.reset();
    }
    // Creating a context is just a probe for support; the temporary is freed at the end of the
    // statement.
    a.x25519 = ossl::PkeyCtx(EVP_PKEY_CTX_new_from_name(nullptr, "X25519", nullptr)) != nullptr;
    return a;
  }();
  return algos;
}

// After crypto_available() has confirmed the algorithms, a digest or MAC call can only fail for
// want of memory.
void require(bool ok) {
  if (!ok) throw std::bad_alloc();
}

const EVP_MD* blake2s_md() {
  const EVP_MD* md = algorithms().blake2s.get();
  require(md != nullptr);
  return md;
}

}  // namespace

std::optional<SecretKey> SecretKey::from_bytes(Bytes bytes) {
  // The exact length is required because first<kKeyBytes>() below has a fixed extent and would be
  // undefined on shorter input.
  if (bytes.size() != kKeyBytes) return std::nullopt;
  return SecretKey(bytes.first<kKeyBytes>());
}

std::expected<SecretKey, NoiseError> SecretKey::random() {
  SecretKey key;
  // Anything but 1 means the generator could not deliver, and the key must not be used.
  if (RAND_priv_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    return std::unexpected(NoiseError(NoiseError::Code::RandomFailed));
  }
  return key;
}


std::expected<KeyPair, NoiseError> KeyPair::generate() {
  auto key = SecretKey::random();
  if (!key) return std::unexpected(key.error());
  return from_private_key(*key);
}

// The public half is computed from the private one and never taken from the caller, so the two
// cannot disagree.
std::expected<KeyPair, NoiseError> KeyPair::from_private_key(const SecretKey& private_key) {
  auto loaded = DhKey::load(private_key);
  if (!loaded) return std::unexpected(loaded.error());
  return KeyPair{.private_key = private_key, .public_key = loaded->public_key()};
}

namespace {

std::expected<PublicKey, NoiseError> public_key_of(EVP_PKEY* pkey) {
  PublicKey public_key{};
  // OpenSSL reads this as the buffer's capacity and overwrites it with the number of bytes
  // written, which is why it is compared afterwards.
  std::size_t length = public_key.size();
  if (EVP_PKEY_get_raw_public_key(pkey, public_key.data(), &length) != 1 || length != kKeyBytes) {
    return std::unexpected(NoiseError(NoiseError::Code::InvalidKey));
  }
  return public_key;
}

}  // namespace

// Derives the public key once at load time, so agree() can be called many times without importing
// the private key again.
std::expected<DhKey, NoiseError> DhKey::load(const SecretKey& private_key) {
  // The deleter is stored inside the shared pointer, so the key is released correctly on each
  // return path below.
  std::shared_ptr<EVP_PKEY> pkey(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, private_key.bytes().data(),
                                   private_key.bytes().size()),
      ossl::PkeyFree{});
  if (!pkey) return std::unexpected(NoiseError(NoiseError::Code::InvalidKey));
  auto public_key = public_key_of(pkey.get());
  if (!public_key) return std::unexpected(public_key.error());
  return DhKey(std::move(pkey), *public_key);
}

// The key pair is created inside OpenSSL and the private bytes are not copied out into a
// SecretKey.
std::expected<DhKey, NoiseError> DhKey::generate() {
  std::shared_ptr<EVP_PKEY> pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"), ossl::PkeyFree{});
  if (!pkey) return std::unexpected(NoiseError(NoiseError::Code::RandomFailed));
  auto public_key = public_key_of(pkey.get());
  if (!public_key) return std::unexpected(public_key.error());
  return DhKey(std::move(pkey), *public_key);
}

std::expected<SecretKey, NoiseError> DhKey::agree(const PublicKey& peer_public_key) const {
  auto* own = static_cast<EVP_PKEY*>(handle_.get());
  // A buffer that OpenSSL does not accept as a raw public key yields null, which the next check
  // reports as InvalidKey.
  const ossl::Pkey peer(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer_public_key.data(), peer_public_key.size()));
  if (own == nullptr || !peer) return std::unexpected(NoiseError(NoiseError::Code::InvalidKey));
  const ossl::PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr));
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1) {
    return std::unexpected(NoiseError(NoiseError::Code::InvalidKey));
  }
  // OpenSSL refuses to derive from a low-order peer key, whose shared secret would be all zeros.
  SecretKey shared;
  // In and out again: the capacity goes in, the secret's length comes out and has to be exactly
  // one key long.
  std::size_t length = kKeyBytes;
  if (EVP_PKEY_derive(ctx.get(), shared.mutable_bytes().data(), &length) != 1 || length != kKeyBytes) {
    // A separate code from the setup failures above: here both keys loaded, but no usable secret
    // came out of them.
    return std::unexpected(NoiseError(NoiseError::Code::KeyAgreementFailed));
  }
  return shared;
}

bool crypto_available() { return algorithms().complete(); }

// Imports the private key on each call. Code that uses one key repeatedly does better to keep a
// DhKey.
std::expected<SecretKey, NoiseError> x25519(const SecretKey& private_key, const PublicKey& public_key) {
  auto loaded = DhKey::load(private_key);
  if (!loaded) return std::unexpected(loaded.error());
  return loaded->agree(public_key);
}

Hash blake2s(std::initializer_list<Bytes> parts) {
  const ossl::MdCtx ctx(EVP_MD_CTX_new());
  require(ctx && EVP_DigestInit_ex2(ctx.get(), blake2s_md(), nullptr) == 1);
  // The parts are hashed as one run of bytes without separators, so "ab","c" gives the same hash
  // as "a","bc". Where the boundaries matter, the caller has to fix the lengths.
  for (const Bytes part : parts) require(EVP_DigestUpdate(ctx.get(), part.data(), part.size()) == 1);
  Hash out{};
  unsigned int length = 0;
  require(EVP_DigestFinal_ex(ctx.get(), out.data(), &length) == 1 && length == out.size());
  return out;
}

void hmac_blake2s(Bytes key, std::initializer_list<Bytes> parts, std::span<std::uint8_t, kHashBytes> out) {
  EVP_MAC_CTX* bound = algorithms().hmac_blake2s.get();
  require(bound != nullptr);
  // The shared context is only duplicated, never keyed, so keys do not leak from one call into
  // another and concurrent calls do not disturb each other.
  const ossl::MacCtx ctx(EVP_MAC_CTX_dup(bound));
  require(ctx && EVP_MAC_init(ctx.get(), key.data(), key.size(), nullptr) == 1);
  for (const Bytes part : parts) require(EVP_MAC_update(ctx.get(), part.data(), part.size()) == 1);
  std::size_t length = 0;
  require(EVP_MAC_final(ctx.get(), out.data(), &length, out.size()) == 1 && length == out.size());
}

std::pair<SecretKey, SecretKey> noise_hkdf(const SecretKey& chaining_key, Bytes input_key_material) {
  static constexpr std::uint8_t kOne[] = {0x01};
  static constexpr std::uint8_t kTwo[] = {0x02};
  SecretKey temp_key;
  // The chaining key is the HMAC key and the input material is the data. Swapping them would still
  // run but give keys the peer does not share.
  hmac_blake2s(chaining_key.bytes(), {input_key_material}, temp_key.mutable_bytes());
  std::pair<SecretKey, SecretKey> out;
  hmac_blake2s(temp_key.bytes(), {kOne}, out.first.mutable_bytes());
  // Has to follow the first output, which is part of its input: out1 = HMAC(temp, 01), out2 =
  // HMAC(temp, out1 then 02).
  hmac_blake2s(temp_key.bytes(), {out.first.bytes(), kTwo}, out.second.mutable_bytes());
  return out;
}

std::array<std::uint8_t, 12> chacha_nonce(std::uint64_t counter) {
  std::array<std::uint8_t, 12> nonce{};
  // The first four bytes stay zero and the counter follows with its lowest byte first. For a
  // counter of 258, which is 0x0102, byte 4 is 02, byte 5 is 01 and the rest are 0.
  for (std::size_t i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
  return nonce;
}

// An allocation failure is not reported here; the null handle is caught by the first seal or open
// that uses the context, which throws std::bad_alloc.
AeadContext::AeadContext()
    : handle_(EVP_CIPHER_CTX_new(), [](void* ctx) { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx)); }) {}

// Writes the ciphertext followed by the 16-byte tag and returns their joint length. The nonce is
// taken as given: using one nonce twice under the same key breaks the cipher's protection, so the
// caller must keep it unique.
std::expected<std::size_t, NoiseError> aead_seal(const SecretKey& key, std::uint64_t nonce, Bytes ad,
                                                 Bytes plaintext, std::span<std::uint8_t> out,
                                                 AeadContext* context) {
  // OpenSSL takes lengths as int, so larger sizes must be refused before the casts below. The
  // tag's share is taken off first, which keeps the sealed size within int too.
  if (plaintext.size() > static_cast<std::size_t>(INT_MAX) - kTagBytes || ad.size() > INT_MAX) {
    return std::unexpected(NoiseError(NoiseError::Code::MessageTooLong));
  }
  if (out.size() < plaintext.size() + kTagBytes) {
    return std::unexpected(NoiseError(NoiseError::Code::OutputTooSmall));
  }
  const EVP_CIPHER* cipher = algorithms().chacha_poly.get();
  if (cipher == nullptr) return std::unexpected(NoiseError(NoiseError::Code::UnsupportedAlgorithm));
  // Stays empty when the caller lends a context, so a borrowed one is not freed here. A lent
  // context must not be used by two threads at the same time.
  const ossl::CipherCtx own(context != nullptr ? nullptr : EVP_CIPHER_CTX_new());
  EVP_CIPHER_CTX* const ctx = context != nullptr ? static_cast<EVP_CIPHER_CTX*>(context->handle()) : own.get();
  const auto iv = chacha_nonce(nonce);
  int length = 0;
  // Cipher, key and nonce are set afresh for each message, which is what makes reusing a context
  // possible.
  require(ctx != nullptr && EVP_EncryptInit_ex2(ctx, cipher, key.bytes().data(), iv.data(), nullptr) == 1);
  if (!ad.empty()) {
    // A null output buffer tells OpenSSL that these bytes are authenticated but not encrypted.
    // They must go in before any plaintext.
    require(EVP_EncryptUpdate(ctx, nullptr, &length, ad.data(), static_cast<int>(ad.size())) == 1);
  }
  int written = 0;
  if (!plaintext.empty()) {
    require(EVP_EncryptUpdate(ctx, out.data(), &written, plaintext.data(),
                              static_cast<int>(plaintext.size())) == 1);
  }
  require(EVP_EncryptFinal_ex(ctx, out.data() + written, &length) == 1);
  written += length;
  require(static_cast<std::size_t>(written) == plaintext.size());
  // The tag exists only after the final call and goes directly behind the ciphertext, where
  // aead_open looks for it.
  require(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kTagBytes),
                              out.data() + written) == 1);
  return plaintext.size() + kTagBytes;
}

std::expected<std::size_t, NoiseError> aead_open(const SecretKey& key, std::uint64_t nonce, Bytes ad,
                                                 Bytes ciphertext, std::span<std::uint8_t> out,
                                                 AeadContext* context) {
  // Protects the unsigned subtraction below: 20 bytes of input leave 4 of plaintext, while 10
  // would wrap around.
  if (ciphertext.size() < kTagBytes) return std::unexpected(NoiseError(NoiseError::Code::MessageTooShort));
  if (ciphertext.size() > INT_MAX || ad.size() > INT_MAX) {
    return std::unexpected(NoiseError(NoiseError::Code::MessageTooLong));
  }
  const std::size_t plain_size = ciphertext.size() - kTagBytes;
  if (out.size() < plain_size) return std::unexpected(NoiseError(NoiseError::Code::OutputTooSmall));
  const EVP_CIPHER* cipher = algorithms().chacha_poly.get();
  if (cipher == nullptr) return std::unexpected(NoiseError(NoiseError::Code::UnsupportedAlgorithm));
  const ossl::CipherCtx own(context != nullptr ? nullptr : EVP_CIPHER_CTX_new());
  EVP_CIPHER_CTX* const ctx = context != nullptr ? static_cast<EVP_CIPHER_CTX*>(context->handle()) : own.get();
  const auto iv = chacha_nonce(nonce);
  int length = 0;
  require(ctx != nullptr && EVP_DecryptInit_ex2(ctx, cipher, key.bytes().data(), iv.data(), nullptr) == 1);
  if (!ad.empty()) {
    require(EVP_DecryptUpdate(ctx, nullptr, &length, ad.data(), static_cast<int>(ad.size())) == 1);
  }
  int written = 0;
  if (plain_size > 0) {
    // Only the part before the tag is decrypted. The result lands in out before it has been
    // authenticated, so out must not be read until this function succeeds.
    require(EVP_DecryptUpdate(ctx, out.data(), &written, ciphertext.data(),
                              static_cast<int>(plain_size)) == 1);
  }
  // OpenSSL's tag argument is not const, though it only reads it.
  std::array<std::uint8_t, kTagBytes> tag{};
  std::copy(ciphertext.end() - kTagBytes, ciphertext.end(), tag.begin());
  // The expected tag has to be in place before the final call, which does the comparison.
  require(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, static_cast<int>(kTagBytes), tag.data()) ==
          1);
  if (EVP_DecryptFinal_ex(ctx, out.data() + written, &length) != 1) {
    // On a tag mismatch the unverified plaintext is erased, so a caller that ignores the error
    // finds none of it in the buffer.
    core::wipe_secret(out.data(), plain_size);
    return std::unexpected(NoiseError(NoiseError::Code::DecryptionFailed));
  }
  return plain_size;
}

}  // namespace brindlepot::net::noise
