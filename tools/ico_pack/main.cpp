// Packs the application icon into the Windows icon file of the program's resources: the
// 256 × 256 picture itself and the smaller sizes Windows picks from for lists, title bars and the
// taskbar, each scaled down by area from it.
//
// Usage: ico_pack <icon.png> <out.ico>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/image/ico_file.h"
#include "platform/image/png_image.h"
#include "platform/image/rgba_scale.h"
#include "tool_output.h"

namespace {

using namespace brindlepot;

constexpr std::array<std::uint32_t, 7> kSides{16, 24, 32, 48, 64, 128, 256};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ico_pack <icon.png> <out.ico>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto icon = platform::decode_png_rgba(bytes);
  if (!icon) {
    std::fprintf(stderr, "%s: %s\n", argv[1], icon.error().message().c_str());
    return 1;
  }
  if (icon->width != icon->height || icon->width < kSides.back()) {
    std::fprintf(stderr, "%s: the icon must be square and at least %u pixels a side\n", argv[1], kSides.back());
    return 1;
  }
  std::vector<platform::RgbaImage> images;
  for (const std::uint32_t side : kSides) images.push_back(platform::scale_rgba_by_area(*icon, side, side));
  const auto ico = platform::encode_ico(images);
  if (!ico) {
    std::fprintf(stderr, "%s\n", ico.error().message().c_str());
    return 1;
  }
  return tools::write_output(argv[2], *ico) ? 0 : 1;
}
