// overlay_png level <level> <scale> <out.png>
// overlay_png ribbon <out.png> <red>,<green>,<blue> <x0>,<y0>,<x1>,<y1>,<width>,<alpha> ...
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "overlay_png.h"
#include "platform/overlays/crossing_ribbon_renderer.h"
#include "platform/overlays/level_hud.h"

namespace {

using brindlepot::platform::CrossingRibbon;
using brindlepot::platform::OverlayFrame;
using brindlepot::platform::RibbonSegment;

// Returns the exit code as well, so callers can end with it: 2 for bad arguments, against 1 for a
// failed write.
int usage() {
  std::fputs(
      "usage: overlay_png level <level 0-255> <scale> <out.png>\n"
      "       overlay_png ribbon <out.png> <red>,<green>,<blue> <x0>,<y0>,<x1>,<y1>,<width>,<alpha> ...\n",
      stderr);
  return 2;
}

// Comma-separated numbers, exactly `count` of them.
std::optional<std::vector<double>> numbers(std::string_view text, std::size_t count) {
  std::vector<double> values;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma left, substr takes the whole rest. The copy gives strtod the terminating
    // null that a string_view lacks.
    const std::string part(text.substr(0, comma));
    char* end = nullptr;
    const double value = std::strtod(part.c_str(), &end);
    // The number must use up its whole part, so "12x" is refused. Empty parts are too, which rules
    // out "1,,2" and a trailing comma as in "1,2,".
    if (part.empty() || end != part.c_str() + part.size()) return std::nullopt;
    values.push_back(value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (values.size() != count) return std::nullopt;
  return values;
}

int write(const OverlayFrame& frame, const char* path) {
  if (!brindlepot::test::write_overlay_png(frame, path)) {
    std::fprintf(stderr, "overlay_png: could not write %s\n", path);
    return 1;
  }
  std::printf("%s: %ux%u at (%d, %d)\n", path, frame.width, frame.height, frame.x, frame.y);
  return 0;
}

// The level is checked against 0 to 255 before the cast, since converting a double outside the
// target's range is undefined. A fraction is cut off: 127.9 is drawn as 127.
int level(int argc, char** argv) {
  if (argc != 5) return usage();
  const auto level = numbers(argv[2], 1);
  const auto scale = numbers(argv[3], 1);
  if (!level || !scale || (*level)[0] < 0 || (*level)[0] > 255) return usage();
  return write(brindlepot::platform::render_level_hud(static_cast<std::uint8_t>((*level)[0]),
                                                      static_cast<float>((*scale)[0])),
               argv[4]);
}

// The output path comes before the colour because the list of segments is open-ended. At least one
// segment is required, and a malformed one ends the run before anything is rendered.
int ribbon(int argc, char** argv) {
  if (argc < 5) return usage();
  const auto colour = numbers(argv[3], 3);
  if (!colour) return usage();
  CrossingRibbon ribbon;
  ribbon.colour = {static_cast<std::uint8_t>((*colour)[0]), static_cast<std::uint8_t>((*colour)[1]),
                   static_cast<std::uint8_t>((*colour)[2])};
  for (int i = 4; i < argc; ++i) {
    const auto s = numbers(argv[i], 6);
    if (!s) return usage();
    ribbon.segments.push_back(
        RibbonSegment{(*s)[0], (*s)[1], (*s)[2], (*s)[3], static_cast<float>((*s)[4]), static_cast<float>((*s)[5])});
  }
  const auto frame = brindlepot::platform::render_crossing_ribbon(ribbon);
  // A ribbon without a frame counts as success: the exit code is 0 and no file is written.
  if (!frame) {
    std::puts("nothing to show");
    return 0;
  }
  return write(*frame, argv[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view command = argv[1];
  // Comparing through a string_view compares the text; two char pointers would compare addresses.
  if (command == "level") return level(argc, argv);
  if (command == "ribbon") return ribbon(argc, argv);
  return usage();
}
