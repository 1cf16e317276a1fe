/*
 * Decides whether a drawn overlay frame still looks like its stored PNG. The dump comes before
 * everything else, so the picture is there to look at even when the comparison ends early. After
 * that the golden is either rewritten or read back, and sizes are compared before the channel
 * bytes are walked in step.
 */
#include "overlay_golden.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <fmt/format.h>

#include "overlay_png.h"

namespace brindlepot::test {

std::string compare_with_golden(const platform::OverlayFrame& frame, const std::string& name) {
  dump_overlay_png(frame, name);
  const std::filesystem::path golden = std::filesystem::path(VELNOR_OVERLAY_GOLDEN_DIR) / (name + ".png");
  const char* update = std::getenv("VELNOR_UPDATE_GOLDENS");
  if (update != nullptr && std::string_view(update) == "1") {
    std::filesystem::create_directories(golden.parent_path());
    // Neither outcome is an empty string, so a rewriting run never reads as a match.
    return write_overlay_png(frame, golden) ? fmt::format("golden {} rewritten", name)
                                            : fmt::format("could not write golden {}", golden.string());
  }
  const auto want = read_overlay_png(golden);
  if (!want) return fmt::format("no golden {} (run with VELNOR_UPDATE_GOLDENS=1 to make it)", golden.string());
  if (want->width != frame.width || want->height != frame.height) {
    return fmt::format("{}: size {}x{}, golden {}x{}", name, frame.width, frame.height, want->width, want->height);
  }
  std::size_t differing = 0;
  std::string first;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const int got = frame.pixels[i];
    const int expected = want->pixels[i];
    if (std::abs(got - expected) <= 1) continue;
    if (differing++ == 0) {
      // With width 820, byte 3286 is pixel 821, reported as (1, 1) channel 2, which is red in this
      // byte order.
      const std::size_t pixel = i / 4;
      first = fmt::format("first at ({}, {}) channel {}: {} against {}", pixel % frame.width, pixel / frame.width,
                          i % 4, got, expected);
    }
  }
  return differing == 0 ? std::string() : fmt::format("{}: {} channels differ by more than 1; {}", name, differing, first);
}

}  // namespace brindlepot::test
