// Writes a whisper.cpp model file with tiny.en's dimensions and vocabulary size but no weight
// tensors. whisper.cpp loads it as an empty model and runs its whole pipeline on it (mel,
// encoder, decoder, segments), so tests exercise loading and recognition without a real model,
// which cannot be fetched here. Usage: weightless_whisper_model <output file>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void put_i32(std::FILE* out, std::int32_t value) { std::fwrite(&value, sizeof value, 1, out); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: weightless_whisper_model <output file>\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  constexpr std::uint32_t kMagic = 0x67676d6c;  // "ggml"
  std::fwrite(&kMagic, sizeof kMagic, 1, out);
  // n_vocab, n_audio_ctx, n_audio_state, n_audio_head, n_audio_layer, n_text_ctx, n_text_state,
  // n_text_head, n_text_layer, n_mels, ftype (1 = f16), as tiny.en has them.
  for (const std::int32_t value : {51864, 1500, 384, 6, 4, 448, 384, 6, 4, 80, 1}) put_i32(out, value);

  constexpr std::int32_t kMels = 80;
  constexpr std::int32_t kFftBins = 201;
  put_i32(out, kMels);
  put_i32(out, kFftBins);
  const std::vector<float> filters(static_cast<std::size_t>(kMels * kFftBins), 0.0f);
  std::fwrite(filters.data(), sizeof(float), filters.size(), out);

  // The ordinary tokens; whisper.cpp names the special ones after them itself. It suppresses a
  // blank start through the space token, id 220.
  constexpr std::int32_t kWords = 50256;
  put_i32(out, kWords);
  for (std::int32_t id = 0; id < kWords; ++id) {
    const std::string word = id == 220 ? std::string(" ") : "w" + std::to_string(id);
    const auto length = static_cast<std::uint32_t>(word.size());
    std::fwrite(&length, sizeof length, 1, out);
    std::fwrite(word.data(), 1, word.size(), out);
  }
  const bool written = std::fflush(out) == 0 && std::ferror(out) == 0;
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
