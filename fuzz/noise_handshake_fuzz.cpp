// The Noise handshake as any computer on the network can drive it, before it is authenticated:
// this side runs noise_handshake (2-byte length framing and HandshakeState::read_message) as
// initiator or responder against a genuine peer whose messages the input may tamper with (a
// flipped bit, a cut, bytes of its own instead), in reads of any size.
// Properties: the handshake succeeds exactly when every message that counts came unchanged; a
// success proves the peer's key (its device id, a working transport both ways, the same
// handshake hash); a peer presenting this computer's own key is refused as an authentication
// failure; nothing else ends in anything but an I/O or handshake error.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "net/identity/device_identity.h"
#include "net/link/noise_handshake.h"
#include "net/noise/handshake_state.h"

namespace {

using namespace brindlepot::net;
using Bytes = std::vector<std::uint8_t>;
using Input = brindlepot::fuzz::FuzzInput;

const DeviceIdentity& own_identity() {
  static const DeviceIdentity identity = [] {
    auto made = generate_identity("Desk");
    if (!made) std::abort();
    return std::move(*made);
  }();
  return identity;
}

const noise::KeyPair& peer_key() {
  static const noise::KeyPair key = [] {
    auto made = noise::KeyPair::generate();
    if (!made) std::abort();
    return std::move(*made);
  }();
  return key;
}

// The genuine peer behind the connection: it answers each framed message this side writes, and
// the input decides what becomes of each message it sends.
class PeerStream final : public ByteStream {
 public:
  PeerStream(Input& input, noise::HandshakeState peer, HandshakeRole own_role, std::size_t max_read)
      : input_(input), peer_(std::move(peer)), own_role_(own_role), max_read_(max_read) {
    if (peer_.is_write_turn()) speak();
  }

  std::expected<std::size_t, IoError> read(std::span<std::uint8_t> buffer) override {
    const std::size_t count = std::min({buffer.size(), outgoing_.size() - read_at_, max_read_});
    if (count > 0) std::memcpy(buffer.data(), outgoing_.data() + read_at_, count);
    read_at_ += count;
    return count;
  }

  std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> bytes) override {
    incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
    while (incoming_.size() >= 2) {
      const std::size_t length = std::size_t{incoming_[0]} << 8 | incoming_[1];
      if (incoming_.size() < 2 + length) break;
      const Bytes message(incoming_.begin() + 2, incoming_.begin() + 2 + static_cast<std::ptrdiff_t>(length));
      incoming_.erase(incoming_.begin(), incoming_.begin() + 2 + static_cast<std::ptrdiff_t>(length));
      // This side only ever sends genuine messages, so the peer must take every one of them
      // unless it was already fooled by a tampered message of its own.
      if (failed_) continue;
      if (!peer_.read_message(message)) {
        if (!tampered_) std::abort();
        failed_ = true;
        continue;
      }
      if (!peer_.is_finished() && peer_.is_write_turn()) speak();
    }
    return bytes.size();
  }

  bool tampered() const { return tampered_; }
  bool peer_finished() const { return !failed_ && peer_.is_finished(); }
  const noise::HandshakeState& peer() const { return peer_; }

 private:
  void speak() {
    auto message = peer_.write_message({});
    if (!message) std::abort();
    ++sent_;
    Bytes frame = {static_cast<std::uint8_t>(message->size() >> 8), static_cast<std::uint8_t>(message->size())};
    frame.insert(frame.end(), message->begin(), message->end());
    // The last message this side reads may be followed by anything: it never reads further.
    const bool last = (own_role_ == HandshakeRole::Initiator && sent_ == 1) || sent_ == 2;
    switch (input_.byte() % 8) {
      case 4: {
        const std::size_t bit = input_.u16() % (frame.size() * 8);
        frame[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        tampered_ = true;
        break;
      }
      case 5:
        frame.resize(input_.u16() % frame.size());
        tampered_ = true;
        break;
      case 6: {
        frame.resize(input_.byte());
        for (auto& b : frame) b = input_.byte();
        tampered_ = true;
        break;
      }
      case 7: {
        const std::size_t extra = input_.byte() % 64 + 1;
        for (std::size_t i = 0; i < extra; ++i) frame.push_back(input_.byte());
        tampered_ = tampered_ || !last;
        break;
      }
      default:
        break;
    }
    outgoing_.insert(outgoing_.end(), frame.begin(), frame.end());
  }

  Input& input_;
  noise::HandshakeState peer_;
  HandshakeRole own_role_;
  std::size_t max_read_;
  Bytes outgoing_;
  std::size_t read_at_ = 0;
  Bytes incoming_;
  int sent_ = 0;
  bool tampered_ = false;
  bool failed_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::uint8_t flags = input.byte();
  const HandshakeRole role = (flags & 1) != 0 ? HandshakeRole::Responder : HandshakeRole::Initiator;
  const bool peer_uses_our_key = (flags & 2) != 0;
  const std::uint8_t granularity = input.byte();
  const std::size_t max_read = granularity >= 128 ? SIZE_MAX : std::size_t{granularity} + 1;

  auto peer_static = peer_uses_our_key ? noise::KeyPair::from_private_key(own_identity().private_key)
                                       : std::expected<noise::KeyPair, noise::NoiseError>(peer_key());
  if (!peer_static) std::abort();
  auto peer = noise::HandshakeState::create(
      {.role = role == HandshakeRole::Initiator ? HandshakeRole::Responder : HandshakeRole::Initiator,
       .static_key = std::move(*peer_static)});
  if (!peer) std::abort();
  PeerStream stream(input, std::move(*peer), role, max_read);

  const auto outcome = noise_handshake(stream, own_identity(), role);
  if (!outcome) {
    const NetError& error = outcome.error();
    (void)error.message();
    const bool expected_kind = error.kind() == NetErrorKind::Io || error.kind() == NetErrorKind::Handshake ||
                               (peer_uses_our_key && error.kind() == NetErrorKind::AuthenticationFailed);
    if (!expected_kind) std::abort();
    // Only a tampered message or the peer claiming our own key may stop a genuine exchange.
    if (!stream.tampered() && !peer_uses_our_key) std::abort();
    if (!stream.tampered() && error.kind() != NetErrorKind::AuthenticationFailed) std::abort();
    return 0;
  }

  if (stream.tampered() || peer_uses_our_key) std::abort();
  // What a success proves: the peer's own key, agreed keys and the same transcript.
  const auto& peer_state = stream.peer();
  if (!stream.peer_finished()) std::abort();
  if (outcome->peer_static_key != peer_key().public_key) std::abort();
  if (outcome->peer_device_id != device_id_from_public_key(peer_key().public_key)) std::abort();
  if (outcome->handshake_hash != peer_state.handshake_hash()) std::abort();
  auto peer_transport = peer_state.split();
  if (!peer_transport) std::abort();
  static constexpr std::array<std::uint8_t, 4> kPing = {'p', 'i', 'n', 'g'};
  auto there = outcome->transport->encrypt(0, kPing);
  auto back = peer_transport->encrypt(0, kPing);
  if (!there || !back) std::abort();
  auto opened_there = peer_transport->decrypt(0, *there);
  auto opened_back = outcome->transport->decrypt(0, *back);
  if (!opened_there || !opened_back) std::abort();
  if (!std::equal(opened_there->begin(), opened_there->end(), kPing.begin(), kPing.end())) std::abort();
  if (!std::equal(opened_back->begin(), opened_back->end(), kPing.begin(), kPing.end())) std::abort();
  return 0;
}
