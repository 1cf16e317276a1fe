#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/wire/frame_codec.h"
#include "core/wire/message.h"

// Pointer motion is the busiest message on the reliable channel when the real-time channel is
// down: one frame per captured motion event. The figures that matter are the ratios between our
// encoder and decoder and a general JSON library doing the same object.
namespace {

using brindlepot::core::Message;
namespace msg = brindlepot::core::msg;

msg::MouseMotion motion_at(std::uint64_t sequence) {
  return {.handoff_sequence = 12,
          .sequence = sequence,
          .captured_at_us = 1700000000000000 + sequence * 997,
          .sent_at_us = 1700000000000000 + sequence * 1001,
          .target_dx = 0.5 * static_cast<double>(sequence % 4096) - 731.25,
          .target_dy = -0.125 * static_cast<double>(sequence % 8192) + 12.0625};
}

// Validate, write the JSON and build the length-prefixed frame, as the link's writer does.
void BM_EncodeFrameMouseMotion(benchmark::State& state) {
  std::uint64_t sequence = 1;
  for (auto _ : state) {
    const Message message = motion_at(sequence++);
    auto frame = brindlepot::core::encode_frame(message);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_EncodeFrameMouseMotion);

// The JSON writer alone, appending into a reused buffer.
void BM_WriteJsonMouseMotion(benchmark::State& state) {
  std::uint64_t sequence = 1;
  std::string out;
  out.reserve(256);
  for (auto _ : state) {
    const Message message = motion_at(sequence++);
    out.clear();
    message.write_json(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_WriteJsonMouseMotion);

// The same object built as an ordered nlohmann::json and dumped compactly.
void BM_NlohmannBuildAndDumpMouseMotion(benchmark::State& state) {
  std::uint64_t sequence = 1;
  for (auto _ : state) {
    const msg::MouseMotion m = motion_at(sequence++);
    nlohmann::ordered_json object;
    object["t"] = "MouseMotion";
    object["handoff_sequence"] = m.handoff_sequence;
    object["sequence"] = m.sequence;
    object["captured_at_us"] = m.captured_at_us;
    object["sent_at_us"] = m.sent_at_us;
    object["target_dx"] = m.target_dx;
    object["target_dy"] = m.target_dy;
    std::string json = object.dump();
    benchmark::DoNotOptimize(json.data());
  }
}
BENCHMARK(BM_NlohmannBuildAndDumpMouseMotion);

// The payloads of 256 consecutive motion frames, so the decoder sees varied digits.
std::vector<std::string> motion_payloads() {
  std::vector<std::string> payloads;
  for (std::uint64_t sequence = 1; sequence <= 256; ++sequence)
    payloads.push_back(Message(motion_at(sequence)).to_json());
  return payloads;
}

// Read, validate and hand back the message, as the link's reader does for each payload.
void BM_DecodeFrameMouseMotion(benchmark::State& state) {
  const std::vector<std::string> payloads = motion_payloads();
  std::size_t next = 0;
  for (auto _ : state) {
    auto message = brindlepot::core::decode_frame(payloads[next++ & 255]);
    benchmark::DoNotOptimize(message);
  }
}
BENCHMARK(BM_DecodeFrameMouseMotion);

// A general JSON library parsing the same payloads into its own tree, before any field is read.
void BM_NlohmannParseMouseMotion(benchmark::State& state) {
  const std::vector<std::string> payloads = motion_payloads();
  std::size_t next = 0;
  for (auto _ : state) {
    auto json = nlohmann::json::parse(payloads[next++ & 255]);
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_NlohmannParseMouseMotion);

}  // namespace
