// Reads a PNG for the window tests.
//   png_probe FILE              width, height and the RGBA of the top-left pixel: "820 720 8 14 25 255"
//   png_probe FILE at X Y       the RGBA of pixel (X, Y): "8 14 25 255"
//   png_probe FILE count R G B TOLERANCE [X0 Y0 X1 Y1]
//                               how many pixels (of the box from X0,Y0 up to but not including X1,Y1)
//                               have red, green and blue each within TOLERANCE of R, G, B
//   png_probe FILE page PAGE    the marks of a page of the 820 x 720 window (support/page_marks.h),
//                               one line each; ends with 1 when the size or a mark is wrong
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/image/png_image.h"
#include "support/page_marks.h"
#include "support/rgba_pixels.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: png_probe <file.png> [at X Y | count R G B TOLERANCE [X0 Y0 X1 Y1] | page PAGE]\n");
  return 2;
}

// The page's marks, one line each.
int check_page(const brindlepot::platform::RgbaImage& image, std::string_view page) {
  namespace test = brindlepot::test;
  const auto results = test::check_page_marks(image, page);
  if (results.empty()) {
    std::fprintf(stderr, "png_probe: no marks for a page named %.*s\n", static_cast<int>(page.size()), page.data());
    return 2;
  }
  bool met = image.width == 820 && image.height == 720;
  if (!met) std::printf("FAIL: expected an 820 x 720 picture, got %u x %u\n", image.width, image.height);
  for (const auto& result : results) {
    std::printf("%s%s\n", result.met() ? "  " : "FAIL: ", result.text().c_str());
    met = met && result.met();
  }
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view mode = argc > 2 ? argv[2] : "";
  if (mode == "page" && argc != 4) return usage();
  std::vector<std::uint32_t> numbers;
  for (int i = 3; i < argc && mode != "page"; ++i) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || value > UINT32_MAX) return usage();
    numbers.push_back(static_cast<std::uint32_t>(value));
  }
  if (!(mode.empty() || mode == "page" || (mode == "at" && numbers.size() == 2) ||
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

  if (mode == "page") return check_page(*image, argv[3]);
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
