// Reads a PNG for the window tests.
//   png_probe FILE              width, height and the RGBA of the top-left pixel: "820 720 8 14 25 255"
//   png_probe FILE at X Y       the RGBA of pixel (X, Y): "8 14 25 255"
//   png_probe FILE count R G B TOLERANCE [X0 Y0 X1 Y1]
//                               how many pixels (of the box from X0,Y0 up to but not including X1,Y1)
//                               have red, green and blue each within TOLERANCE of R, G, B
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/image/png_image.h"
#include "support/rgba_pixels.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: png_probe <file.png> [at X Y | count R G B TOLERANCE [X0 Y0 X1 Y1]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::vector<std::uint32_t> numbers;
  for (int i = 3; i < argc; ++i) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || value > UINT32_MAX) return usage();
    numbers.push_back(static_cast<std::uint32_t>(value));
  }
  const std::string_view mode = argc > 2 ? argv[2] : "";
  if (!(mode.empty() || (mode == "at" && numbers.size() == 2) ||
        (mode == "count" && (numbers.size() == 4 || numbers.size() == 8)))) {
    return usage();
  }

  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto image = brindlepot::platform::decode_png_rgba(bytes);
  if (!image || image->pixels.size() < 4) {
    std::fprintf(stderr, "png_probe: %s is not a PNG image\n", argv[1]);
    return 1;
  }
  namespace test = brindlepot::test;

  if (mode.empty()) {
    const test::Rgba corner = test::rgba_at(*image, 0, 0);
    std::printf("%u %u %u %u %u %u\n", image->width, image->height, corner[0], corner[1], corner[2], corner[3]);
  } else if (mode == "at") {
    if (numbers[0] >= image->width || numbers[1] >= image->height) {
      std::fprintf(stderr, "png_probe: (%u, %u) lies outside the %ux%u image\n", numbers[0], numbers[1], image->width,
                   image->height);
      return 1;
    }
    const test::Rgba p = test::rgba_at(*image, numbers[0], numbers[1]);
    std::printf("%u %u %u %u\n", p[0], p[1], p[2], p[3]);
  } else {
    test::PixelBox box;
    if (numbers.size() == 8) box = {numbers[4], numbers[5], numbers[6], numbers[7]};
    const auto colour = [&](std::size_t i) { return static_cast<int>(numbers[i]); };
    std::printf("%zu\n", test::count_near(*image, colour(0), colour(1), colour(2), colour(3), box));
  }
  return 0;
}
