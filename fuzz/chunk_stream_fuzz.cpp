// An arbitrary chunk stream for the reading side of a session: genuine chunks, chunks under the
// wrong nonce, tampered chunks, stray bytes and bogus headers, delivered in reads of any size.
// The reader must never hand out a byte that did not come from an in-order genuine chunk, must
// hand out all of them when nothing else is mixed in, and read_frame must stay within its limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "net/link/frame_reader.h"
#include "net/noise/handshake_state.h"
#include "net/link/session_stream.h"

namespace {

using namespace brindlepot::net;
using Bytes = std::vector<std::uint8_t>;
using Input = brindlepot::fuzz::FuzzInput;

// The initiator's and the responder's transport of one handshake. They are shared and const, so
// both streams of a run can use the same receiver; the nonce is passed in with each call.
struct Keys {
  std::shared_ptr<const noise::TransportState> sender;
  std::shared_ptr<const noise::TransportState> receiver;
};

// The handshake runs once per process, on the first call, and later inputs reuse its keys.
const Keys& keys() {
  static const Keys pair = [] {
    auto make = [](noise::HandshakeRole role) {
      auto key = noise::KeyPair::generate();
      if (!key) std::abort();
      auto state = noise::HandshakeState::create({.role = role, .static_key = *key});
      if (!state) std::abort();
      return std::move(*state);
    };
    auto initiator = make(noise::HandshakeRole::Initiator);
    auto responder = make(noise::HandshakeRole::Responder);
    // Each pass moves one message from the side whose turn it is to the other, until both have
    // finished; split() comes after that.
    while (!initiator.is_finished() || !responder.is_finished()) {
      auto& sender = initiator.is_write_turn() ? initiator : responder;
      auto& receiver = initiator.is_write_turn() ? responder : initiator;
      auto message = sender.write_message({});
      if (!message || !receiver.read_message(*message)) std::abort();
    }
    auto a = initiator.split();
    auto b = responder.split();
    if (!a || !b) std::abort();
    return Keys{std::make_shared<const noise::TransportState>(std::move(*a)),
                std::make_shared<const noise::TransportState>(std::move(*b))};
  }();
  return pair;
}

// Hands out the wire in pieces of at most max_read bytes. It keeps a reference, so the wire must
// outlive the stream that owns it.
class Source final : public ByteStream {
 public:
  Source(const Bytes& data, std::size_t max_read) : data_(data), max_read_(max_read) {}
  std::expected<std::size_t, IoError> read(std::span<std::uint8_t> buffer) override {
    // max_read is at least 1, so with a non-empty buffer a count of 0 means the wire is used up.
    const std::size_t count = std::min({buffer.size(), data_.size() - position_, max_read_});
    if (count > 0) std::memcpy(buffer.data(), data_.data() + position_, count);
    position_ += count;
    return count;
  }
  std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> bytes) override { return bytes.size(); }

 private:
  const Bytes& data_;
  std::size_t max_read_;
  std::size_t position_ = 0;
};

void append(Bytes& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Builds a chunk as a 4-byte big-endian length of the sealed bytes, then those bytes: 300 sealed
// bytes get the header 00 00 01 2C.
Bytes sealed_chunk(std::uint64_t nonce, const Bytes& plaintext) {
  auto sealed = keys().sender->encrypt(nonce, plaintext);
  if (!sealed) std::abort();
  const auto n = static_cast<std::uint32_t>(sealed->size());
  Bytes chunk = {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                 static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
  append(chunk, *sealed);
  return chunk;
}

Bytes plaintext_of(Input& in) {
  const std::size_t size = in.u16() % (kChunkPlaintextBytes + 1);
  const std::uint8_t seed = in.byte();
  Bytes plaintext(size);
  // The bytes wrap at 256, so seed 10 gives 10, 41, 72 and so on; a shifted or swapped byte shows
  // up in the comparison.
  for (std::size_t i = 0; i < size; ++i) plaintext[i] = static_cast<std::uint8_t>(seed + i * 31);
  return plaintext;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t granularity = in.byte();
  // 0 gives reads of one byte, 127 gives 128, and 128 or more leaves them unlimited.
  const std::size_t max_read = granularity >= 128 ? SIZE_MAX : std::size_t{granularity} + 1;
  // From 1 to 33406, never 0, so a read of 0 bytes below can be taken as the end.
  const std::size_t destination_size = std::size_t{in.byte()} * 131 + 1;

  Bytes wire;
  Bytes expected;  // plaintext of the in-order genuine chunks before the first foreign byte
  // Once false it stays false: later genuine chunks still go on the wire but no longer into
  // expected.
  bool clean = true;
  std::uint64_t next_nonce = 0;
  for (int ops = 0; !in.empty() && ops < 64; ++ops) {
    switch (in.byte() % 5) {
      case 0: {
        const Bytes plaintext = plaintext_of(in);
        append(wire, sealed_chunk(next_nonce++, plaintext));
        if (clean) append(expected, plaintext);
        break;
      }
      case 1: {
        const std::uint64_t nonce = in.byte();
        const Bytes plaintext = plaintext_of(in);
        append(wire, sealed_chunk(nonce, plaintext));
        // The input may hit the right nonce by chance, and then the chunk is as genuine as one
        // from case 0.
        if (nonce == next_nonce) {
          ++next_nonce;
          if (clean) append(expected, plaintext);
        } else {
          clean = false;
        }
        break;
      }
      case 2: {
        const std::size_t count = in.byte();
        for (std::size_t i = 0; i < count; ++i) wire.push_back(in.byte());
        // A count of 0 puts nothing on the wire, so the stream stays clean.
        clean = clean && count == 0;
        break;
      }
      case 3: {
        for (int i = 0; i < 4; ++i) wire.push_back(in.byte());
        clean = false;
        break;
      }
      case 4: {
        Bytes chunk = sealed_chunk(next_nonce, plaintext_of(in));
        // The flip skips the header: bit 13 lands in chunk[5] with mask 0x20. The authentication
        // tag keeps the modulus above 0 even for an empty plaintext. next_nonce stays, as this
        // chunk must not be accepted.
        const std::size_t bit = in.u16() % ((chunk.size() - 4) * 8);
        chunk[4 + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        append(wire, chunk);
        clean = false;
        break;
      }
    }
  }

  {
    SessionStream stream(std::make_unique<Source>(wire, max_read), keys().receiver);
    Bytes got;
    Bytes buffer(destination_size);
    bool failed = false;
    for (;;) {
      auto read = stream.read(buffer);
      if (!read) {
        (void)NetError(read.error()).message();
        failed = true;
        break;
      }
      if (*read == 0) break;
      if (*read > buffer.size()) std::abort();
      append(got, std::span(buffer).first(*read));
      // Must come before the std::equal below, which reads got.size() bytes of expected.
      if (got.size() > expected.size()) std::abort();
    }
    if (!std::equal(got.begin(), got.end(), expected.begin())) std::abort();
    // After foreign bytes a shorter prefix or an error is fine; a clean wire must give everything
    // and end without an error.
    if (clean && (failed || got != expected)) std::abort();
    if (stream.counter() > next_nonce) std::abort();
  }

  {
    // A second stream reads the same wire from the start, this time as frames cut from the joined
    // plaintext.
    SessionStream stream(std::make_unique<Source>(wire, max_read), keys().receiver);
    std::size_t consumed = 0;
    for (int frames = 0; frames < 1024; ++frames) {
      auto frame = read_frame(stream);
      if (!frame) {
        (void)frame.error().message();
        break;
      }
      if (!frame->has_value()) break;
      const Bytes& payload = **frame;
      if (payload.size() > kMaxFrameBytes) std::abort();
      // Counts the 4-byte frame header too: a first payload of 10 bytes makes consumed 14 and is
      // compared from offset 4. The bound check keeps that comparison inside expected.
      consumed += 4 + payload.size();
      if (consumed > expected.size()) std::abort();
      if (!std::equal(payload.begin(), payload.end(),
                      expected.begin() + static_cast<std::ptrdiff_t>(consumed - payload.size()))) {
        std::abort();
      }
    }
  }
  return 0;
}
