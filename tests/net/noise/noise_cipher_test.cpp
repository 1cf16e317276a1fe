/*
 * Checks the primitives of the Noise layer against fixed values, then the cipher state that
 * encrypts messages with them. The cipher tests give a sender and a receiver the same key, so a
 * message sealed by one opens at the other only while both use the same nonce and associated data.
 * Two call styles are covered: the `_with_ad` calls run on the state's own counter, which moves on
 * after a success, while the `_with_nonce` calls take the nonce from the caller and work on a
 * const state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/base/hex.h"
#include "net/noise/cipher_state.h"
#include "net/noise/crypto_primitives.h"
#include "net/noise/noise_test_util.h"

namespace brindlepot::net::noise {
namespace {

using Code = NoiseError::Code;
using Buffer = std::vector<std::uint8_t>;

// Repeats one byte over the whole key, so two calls with the same `fill` give both ends an equal
// key without any exchange.
SecretKey key_of(std::uint8_t fill) {
  SecretKey key;
  std::fill(key.mutable_bytes().begin(), key.mutable_bytes().end(), fill);
  return key;
}

std::string hex(Bytes bytes) { return core::to_hex(bytes); }

TEST(NoisePrimitives, X25519MatchesRfc7748) {
  const auto alice = KeyPair::from_private_key(*SecretKey::from_bytes(
      test::from_hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a")));
  const auto bob = KeyPair::from_private_key(*SecretKey::from_bytes(
      test::from_hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb")));
  ASSERT_TRUE(alice && bob);
  EXPECT_EQ(hex(alice->public_key), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  EXPECT_EQ(hex(bob->public_key), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  // Each side combines its own private key with the other's public key, and both must arrive at
  // the same secret.
  const auto shared_a = x25519(alice->private_key, bob->public_key);
  const auto shared_b = x25519(bob->private_key, alice->public_key);
  ASSERT_TRUE(shared_a && shared_b);
  EXPECT_EQ(hex(shared_a->bytes()), "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
  EXPECT_EQ(hex(shared_b->bytes()), hex(shared_a->bytes()));

  // A public key that allows no agreement must surface as an error, never as a secret to go on
  // with.
  EXPECT_EQ(x25519(alice->private_key, PublicKey{}).error(), Code::KeyAgreementFailed);
}

TEST(NoisePrimitives, Blake2sAndNonceLayout) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(hex(blake2s({abc})), "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982");
  // Hashing "a" and then "bc" must equal hashing "abc" in one piece: the parts are joined with no
  // separator or length between them.
  EXPECT_EQ(blake2s({Bytes(abc).first(1), Bytes(abc).subspan(1)}), blake2s({abc}));
  // Four zero bytes come first, then the counter in little-endian order, so its lowest byte 08
  // follows the zeros and its highest, 01, ends the 12-byte nonce.
  EXPECT_EQ(hex(chacha_nonce(0x0102030405060708)), "000000000807060504030201");
}

TEST(NoisePrimitives, MovedFromSecretKeyIsWiped) {
  SecretKey key = key_of(0xaa);
  SecretKey moved = std::move(key);
  // Reads the moved-from key on purpose: a move must leave a single copy of the secret behind.
  EXPECT_TRUE(std::all_of(key.bytes().begin(), key.bytes().end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(moved.bytes()[0], 0xaa);
}

// A receiver that keeps its own counter: a forged or damaged message must not cost it a nonce,
// or every genuine message after it would fail too.
TEST(NoiseCipherState, RejectedCiphertextDoesNotAdvanceTheNonce) {
  CipherState sender(key_of(7));
  CipherState receiver(key_of(7));
  const Buffer ad = {1, 2, 3};
  const Buffer plaintext(100, 0x42);
  const auto sealed = sender.encrypt_with_ad(ad, plaintext);
  ASSERT_TRUE(sealed.has_value());
  EXPECT_EQ(sealed->size(), plaintext.size() + kTagBytes);
  EXPECT_EQ(sender.nonce(), 1u);

  struct Case {
    const char* name;
    Buffer ad;
    Buffer ciphertext;
    Code expected;
  };
  Buffer flipped_body = *sealed;
  flipped_body[0] ^= 1;
  Buffer flipped_tag = *sealed;
  flipped_tag.back() ^= 1;
  // A 15-byte input cannot even hold the 16-byte tag, so it has its own error code; the truncated
  // message is still long enough and fails authentication instead.
  const Case cases[] = {
      {"flipped ciphertext bit", ad, flipped_body, Code::DecryptionFailed},
      {"flipped tag bit", ad, flipped_tag, Code::DecryptionFailed},
      {"other associated data", {}, *sealed, Code::DecryptionFailed},
      {"truncated", ad, Buffer(sealed->begin(), sealed->end() - 1), Code::DecryptionFailed},
      {"shorter than a tag", ad, Buffer(15), Code::MessageTooShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(receiver.decrypt_with_ad(c.ad, c.ciphertext).error(), c.expected);
    EXPECT_EQ(receiver.nonce(), 0u);
  }
  // The genuine message was sealed under nonce 0, so it opens here only because the five
  // rejections left the receiver's counter at 0.
  EXPECT_EQ(receiver.decrypt_with_ad(ad, *sealed), plaintext);
  EXPECT_EQ(receiver.nonce(), 1u);
  // The same message again is a replay under the next nonce.
  EXPECT_EQ(receiver.decrypt_with_ad(ad, *sealed).error(), Code::DecryptionFailed);
}

TEST(NoiseCipherState, FailedOpenLeavesNoUnauthenticatedPlaintext) {
  const CipherState cipher(key_of(9));
  const Buffer plaintext(64, 0x42);
  auto sealed = cipher.encrypt_with_nonce(5, {}, plaintext);
  ASSERT_TRUE(sealed.has_value());
  (*sealed)[sealed->size() - 1] ^= 1;
  // Only the last tag byte was changed, so the body would still decrypt to 0x42 bytes if the tag
  // were ignored. The 0xee fill differs from that value, so a 0x42 found afterwards means
  // plaintext was left in the buffer.
  Buffer out(plaintext.size(), 0xee);
  EXPECT_EQ(cipher.decrypt_with_nonce(5, {}, *sealed, out).error(), Code::DecryptionFailed);
  EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0x42; }));
}

TEST(NoiseCipherState, NonceSpaceEndsBeforeTheReservedNonce) {
  CipherState sender(key_of(3));
  CipherState receiver(key_of(3));
  // Starts both counters at the last usable nonce, so a single message reaches the limit.
  sender.set_nonce(CipherState::kReservedNonce - 1);
  receiver.set_nonce(CipherState::kReservedNonce - 1);
  const auto last = sender.encrypt_with_ad({}, Buffer{1});
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(receiver.decrypt_with_ad({}, *last), Buffer{1});

  // The counter comes to rest on the reserved nonce, and a refused call must leave it there:
  // wrapping round to 0 would reuse nonces under the same key.
  EXPECT_EQ(sender.nonce(), CipherState::kReservedNonce);
  EXPECT_EQ(sender.encrypt_with_ad({}, Buffer{1}).error(), Code::NonceExhausted);
  EXPECT_EQ(sender.nonce(), CipherState::kReservedNonce);
  EXPECT_EQ(receiver.decrypt_with_ad({}, *last).error(), Code::NonceExhausted);

  // A nonce supplied by the caller is held to the same limit as the counter.
  EXPECT_EQ(sender.encrypt_with_nonce(CipherState::kReservedNonce, {}, Buffer{1}).error(),
            Code::NonceExhausted);
  EXPECT_EQ(receiver.decrypt_with_nonce(CipherState::kReservedNonce, {}, *last).error(),
            Code::NonceExhausted);
}

TEST(NoiseCipherState, MessageSizeLimits) {
  const CipherState cipher(key_of(1));
  // A sealed message is the plaintext plus its tag, so the largest plaintext gives exactly the
  // largest message, and one byte more is refused in either direction.
  const auto largest = cipher.encrypt_with_nonce(0, {}, Buffer(kMaxPlaintextBytes));
  ASSERT_TRUE(largest.has_value());
  EXPECT_EQ(largest->size(), kMaxMessageBytes);
  EXPECT_EQ(cipher.decrypt_with_nonce(0, {}, *largest)->size(), kMaxPlaintextBytes);
  EXPECT_EQ(cipher.encrypt_with_nonce(0, {}, Buffer(kMaxPlaintextBytes + 1)).error(), Code::MessageTooLong);
  EXPECT_EQ(cipher.decrypt_with_nonce(0, {}, Buffer(kMaxMessageBytes + 1)).error(), Code::MessageTooLong);

  const auto empty = cipher.encrypt_with_nonce(1, {}, Buffer{});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->size(), kTagBytes);
  // This form writes into the caller's buffer and returns the number of bytes. An empty message is
  // nothing but a tag, so an empty buffer is enough.
  EXPECT_EQ(cipher.decrypt_with_nonce(1, {}, *empty, {}), 0u);

  // Ten bytes of plaintext need ten bytes plus the tag, one more than this buffer holds.
  Buffer small(kTagBytes + 9);
  EXPECT_EQ(cipher.encrypt_with_nonce(2, {}, Buffer(10), small).error(), Code::OutputTooSmall);
}

TEST(NoiseCipherState, WithoutAKey) {
  CipherState cipher;
  const Buffer data = {1, 2, 3};
  // Before the handshake's first key agreement, Noise sends handshake data in clear.
  EXPECT_EQ(cipher.encrypt_with_ad({}, data), data);
  // Nothing was encrypted, so no nonce was spent.
  EXPECT_EQ(cipher.nonce(), 0u);
  // Transport data never goes out in clear.
  EXPECT_EQ(cipher.encrypt_with_nonce(0, {}, data).error(), Code::MissingKey);
  EXPECT_EQ(cipher.decrypt_with_nonce(0, {}, Buffer(32)).error(), Code::MissingKey);
}

}  // namespace
}  // namespace brindlepot::net::noise
