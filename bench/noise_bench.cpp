/*
 * Times a full Noise handshake and the sealing and opening of single messages, with raw OpenSSL
 * sealing as the yardstick. The handshake benchmark runs run_handshake inside its timed loop; the
 * transport benchmarks call it once beforehand and time the resulting Pair's encrypt or decrypt
 * alone. Callers supply the nonce for each message, so both ends must be given the same number. A
 * setup step that fails aborts the process, so no figure comes from a half-built session.
 */
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "net/noise/handshake_state.h"

namespace {

using namespace brindlepot::net::noise;

KeyPair must_generate() {
  auto key = KeyPair::generate();
  if (!key) std::abort();
  return *key;
}

HandshakeState must_create(HandshakeRole role, const KeyPair& key) {
  auto state = HandshakeState::create({.role = role, .static_key = key});
  if (!state) std::abort();
  return std::move(*state);
}

// Both ends of one finished handshake: what one end seals under a nonce, the other opens under
// that same nonce.
struct Pair {
  TransportState initiator;
  TransportState responder;
};

// The link's handshake: empty prologue and payloads, fresh ephemeral keys, both splits.
Pair run_handshake(const KeyPair& initiator_key, const KeyPair& responder_key) {
  HandshakeState initiator = must_create(HandshakeRole::Initiator, initiator_key);
  HandshakeState responder = must_create(HandshakeRole::Responder, responder_key);
  // The order is fixed: each message is read by the other side before the next is written, because
  // both sides fold every message into a shared running state. Splitting into transport keys is
  // valid only after the third message.
  auto m1 = initiator.write_message({});
  if (!m1 || !responder.read_message(*m1)) std::abort();
  auto m2 = responder.write_message({});
  if (!m2 || !initiator.read_message(*m2)) std::abort();
  auto m3 = initiator.write_message({});
  if (!m3 || !responder.read_message(*m3)) std::abort();
  auto a = initiator.split();
  auto b = responder.split();
  if (!a || !b) std::abort();
  return {std::move(*a), std::move(*b)};
}

// Every TCP connection pays for one handshake before any input can flow.
void BM_NoiseXxHandshake(benchmark::State& state) {
  // The static keys are made before the loop, so their generation is not timed.
  const KeyPair initiator_key = must_generate();
  const KeyPair responder_key = must_generate();
  for (auto _ : state) benchmark::DoNotOptimize(run_handshake(initiator_key, responder_key));
}
BENCHMARK(BM_NoiseXxHandshake);

// One chunk of the session stream: small messages (1 KiB) and a full chunk (32 KiB).
void BM_TransportEncrypt(benchmark::State& state) {
  const Pair pair = run_handshake(must_generate(), must_generate());
  const std::vector<std::uint8_t> plaintext(static_cast<std::size_t>(state.range(0)), 0x5a);
  std::vector<std::uint8_t> out(plaintext.size() + kTagBytes);
  std::uint64_t nonce = 0;
  for (auto _ : state) {
    // The nonce rises with each message because this cipher must not reuse one under the same key.
    auto written = pair.initiator.encrypt(nonce++, plaintext, out);
    benchmark::DoNotOptimize(written);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TransportEncrypt)->Arg(1024)->Arg(32768);

void BM_TransportDecrypt(benchmark::State& state) {
  const Pair pair = run_handshake(must_generate(), must_generate());
  const std::vector<std::uint8_t> plaintext(static_cast<std::size_t>(state.range(0)), 0x5a);
  // Sealed once under nonce 0 and then opened repeatedly under that nonce, which works because
  // decrypt takes the number from its caller.
  const auto sealed = pair.initiator.encrypt(0, plaintext);
  if (!sealed) std::abort();
  std::vector<std::uint8_t> out(plaintext.size());
  for (auto _ : state) {
    auto opened = pair.responder.decrypt(0, *sealed, out);
    benchmark::DoNotOptimize(opened);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TransportDecrypt)->Arg(1024)->Arg(32768);

// The floor: OpenSSL's ChaCha20-Poly1305 on the same buffers with one reused context, re-keyed
// and given a fresh nonce per message.
void BM_RawOpenSslChaChaPoly(benchmark::State& state) {
  const std::vector<std::uint8_t> plaintext(static_cast<std::size_t>(state.range(0)), 0x5a);
  std::vector<std::uint8_t> out(plaintext.size() + kTagBytes);
  const std::uint8_t key[32] = {7};
  // Fetched once, outside the loop, to keep the algorithm lookup out of the timing.
  std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
      EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr), &EVP_CIPHER_free);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  if (!cipher || !ctx) std::abort();
  std::uint64_t nonce = 0;
  for (auto _ : state) {
    const auto iv = chacha_nonce(nonce++);
    int length = 0;
    int final_length = 0;
    // The tag can be read only after the final step. It lands right behind the ciphertext: for
    // 1024 bytes of plaintext, at offsets 1024 to 1039.
    if (EVP_EncryptInit_ex2(ctx.get(), cipher.get(), key, iv.data(), nullptr) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &length, plaintext.data(),
                          static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + length, &final_length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, 16, out.data() + plaintext.size()) != 1) {
      std::abort();
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Counts plaintext without tags: 1000 iterations at 1024 report 1,024,000 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RawOpenSslChaChaPoly)->Arg(1024)->Arg(32768);

}  // namespace
