// Arbitrary bytes as the film container: the reader must refuse or accept without reading past
// the input, every patch it accepts must lie inside the input, and writing the accepted film
// again must give the input's bytes up to the end of its last record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/interface/art/film_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlepot::app;
  const std::span<const std::uint8_t> input(data, size);
  const auto film = FilmContainer::parse(input);
  if (!film) return 0;
  if (film->frames.empty() || film->fps == 0) std::abort();
  std::vector<FilmPatch> patches;
  for (const FilmFrame& frame : film->frames) {
    if (frame.png.data() < data || frame.png.data() + frame.png.size() > data + size) std::abort();
    patches.push_back({static_cast<std::uint16_t>(frame.x), static_cast<std::uint16_t>(frame.y),
                       std::vector<std::uint8_t>(frame.png.begin(), frame.png.end())});
  }
  const auto again = encode_film_container(static_cast<std::uint16_t>(film->width),
                                           static_cast<std::uint16_t>(film->height), film->fps, patches);
  if (!again || again->size() > size || !std::equal(again->begin(), again->end(), data)) std::abort();
  return 0;
}
