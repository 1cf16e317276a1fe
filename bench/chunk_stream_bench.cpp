// Throughput of the session's chunk stream for typical (1 KiB) and chunk-sized (32 KiB) frames,
// against OpenSSL's ChaCha20-Poly1305 run directly on buffers of the same size: that is the
// ceiling, so the "of_openssl" counter (stream throughput / raw AEAD throughput) shows what the
// chunk framing, buffering and nonce handling cost on top of the cipher.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "net/link/frame_reader.h"
#include "net/link/session_stream.h"
#include "support/transport_pair.h"

namespace {

using namespace brindlepot::net;
using Bytes = std::vector<std::uint8_t>;

// Swallows everything written.
class NullSink final : public ByteStream {
 public:
  std::expected<std::size_t, IoError> read(std::span<std::uint8_t>) override { return 0; }
  std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
};

// One in-memory direction: what the writer end sends, the reader end receives.
struct Pipe {
  Bytes bytes;
  std::size_t read_at = 0;
};
class PipeEnd final : public ByteStream {
 public:
  explicit PipeEnd(Pipe& pipe) : pipe_(pipe) {}
  std::expected<std::size_t, IoError> read(std::span<std::uint8_t> buffer) override {
    const std::size_t count = std::min(buffer.size(), pipe_.bytes.size() - pipe_.read_at);
    if (count > 0) std::memcpy(buffer.data(), pipe_.bytes.data() + pipe_.read_at, count);
    pipe_.read_at += count;
    if (pipe_.read_at == pipe_.bytes.size()) {
      pipe_.bytes.clear();
      pipe_.read_at = 0;
    }
    return count;
  }
  std::expected<std::size_t, IoError> write(std::span<const std::uint8_t> bytes) override {
    pipe_.bytes.insert(pipe_.bytes.end(), bytes.begin(), bytes.end());
    return bytes.size();
  }

 private:
  Pipe& pipe_;
};

Bytes frame_header(std::size_t size) {
  const auto n = static_cast<std::uint32_t>(size);
  return {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
          static_cast<std::uint8_t>(n)};
}

// Raw OpenSSL ChaCha20-Poly1305 with reused contexts: seals (and, for a round trip, opens) one
// buffer per message under a fresh nonce.
class RawAead {
 public:
  explicit RawAead(std::size_t size) : plaintext_(size, 0x5a), sealed_(size + 16), opened_(size) {
    if (!cipher_ || !seal_ || !open_) std::abort();
  }

  void seal() {
    iv_[4] = static_cast<std::uint8_t>(++nonce_);
    int length = 0;
    int final_length = 0;
    if (EVP_EncryptInit_ex2(seal_.get(), cipher_.get(), key_, iv_, nullptr) != 1 ||
        EVP_EncryptUpdate(seal_.get(), sealed_.data(), &length, plaintext_.data(),
                          static_cast<int>(plaintext_.size())) != 1 ||
        EVP_EncryptFinal_ex(seal_.get(), sealed_.data() + length, &final_length) != 1 ||
        EVP_CIPHER_CTX_ctrl(seal_.get(), EVP_CTRL_AEAD_GET_TAG, 16, sealed_.data() + plaintext_.size()) != 1) {
      std::abort();
    }
  }
  void open() {
    int length = 0;
    int final_length = 0;
    if (EVP_DecryptInit_ex2(open_.get(), cipher_.get(), key_, iv_, nullptr) != 1 ||
        EVP_DecryptUpdate(open_.get(), opened_.data(), &length, sealed_.data(), static_cast<int>(plaintext_.size())) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(open_.get(), EVP_CTRL_AEAD_SET_TAG, 16, sealed_.data() + plaintext_.size()) != 1 ||
        EVP_DecryptFinal_ex(open_.get(), opened_.data() + length, &final_length) != 1) {
      std::abort();
    }
  }
  const std::uint8_t* output() const { return sealed_.data(); }

 private:
  using Cipher = std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)>;
  using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
  Cipher cipher_{EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr), &EVP_CIPHER_free};
  Context seal_{EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free};
  Context open_{EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free};
  std::uint8_t key_[32] = {7};
  std::uint8_t iv_[12] = {};
  std::uint64_t nonce_ = 0;
  Bytes plaintext_;
  Bytes sealed_;
  Bytes opened_;
};

// Bytes per second of the raw AEAD for one message size over about 0.2 s, measured afresh by
// every run right after its own loop, so a noisy moment skews only the ratio it falls in.
double raw_rate(std::size_t size, bool round_trip) {
  RawAead aead(size);
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t messages = 0;
  std::chrono::duration<double> elapsed{};
  do {
    for (int i = 0; i < 64; ++i) {
      aead.seal();
      if (round_trip) aead.open();
      benchmark::DoNotOptimize(aead.output());
    }
    messages += 64;
    elapsed = std::chrono::steady_clock::now() - start;
  } while (elapsed.count() < 0.2);
  return static_cast<double>(messages * size) / elapsed.count();
}

void report(benchmark::State& state, std::size_t payload, bool round_trip) {
  const auto bytes = static_cast<double>(state.iterations()) * static_cast<double>(payload);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // The seconds the raw AEAD needs for the same bytes, divided by the seconds measured.
  state.counters["of_openssl"] = benchmark::Counter(bytes / raw_rate(payload, round_trip), benchmark::Counter::kIsRate);
}

// Writing one frame as the link does: header and payload written, then flushed.
void BM_ChunkStreamWriteFrame(benchmark::State& state) {
  const auto payload_size = static_cast<std::size_t>(state.range(0));
  const auto keys = brindlepot::test::make_transport_pair();
  SessionStream writer(std::make_unique<NullSink>(), keys.initiator);
  const Bytes header = frame_header(payload_size);
  const Bytes payload(payload_size, 0x5a);
  for (auto _ : state) {
    if (!writer.write(header) || !writer.write(payload) || !writer.flush()) std::abort();
  }
  report(state, payload_size, false);
}
BENCHMARK(BM_ChunkStreamWriteFrame)->Arg(1024)->Arg(32768)->UseRealTime();

// Writing one frame and reading it back with read_frame: both ends' work for one message.
void BM_ChunkStreamFrameRoundTrip(benchmark::State& state) {
  const auto payload_size = static_cast<std::size_t>(state.range(0));
  const auto keys = brindlepot::test::make_transport_pair();
  Pipe pipe;
  SessionStream writer(std::make_unique<PipeEnd>(pipe), keys.initiator);
  SessionStream reader(std::make_unique<PipeEnd>(pipe), keys.responder);
  const Bytes header = frame_header(payload_size);
  const Bytes payload(payload_size, 0x5a);
  for (auto _ : state) {
    if (!writer.write(header) || !writer.write(payload) || !writer.flush()) std::abort();
    auto frame = read_frame(reader);
    if (!frame || !frame->has_value() || (*frame)->size() != payload_size) std::abort();
    benchmark::DoNotOptimize((*frame)->data());
  }
  report(state, payload_size, true);
}
BENCHMARK(BM_ChunkStreamFrameRoundTrip)->Arg(1024)->Arg(32768)->UseRealTime();

// The ceilings themselves, for reference in the same run.
void BM_RawOpenSslSeal(benchmark::State& state) {
  RawAead aead(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    aead.seal();
    benchmark::DoNotOptimize(aead.output());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RawOpenSslSeal)->Arg(1024)->Arg(32768)->UseRealTime();

void BM_RawOpenSslSealOpen(benchmark::State& state) {
  RawAead aead(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    aead.seal();
    aead.open();
    benchmark::DoNotOptimize(aead.output());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RawOpenSslSealOpen)->Arg(1024)->Arg(32768)->UseRealTime();

}  // namespace
