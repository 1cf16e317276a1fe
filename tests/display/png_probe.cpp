// Prints a PNG's width, height and the RGBA of its top-left pixel: "820 720 8 14 25 255".
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/image/png_image.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png_probe <file.png>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto image = brindlepot::platform::decode_png_rgba(bytes);
  if (!image || image->pixels.size() < 4) {
    std::fprintf(stderr, "png_probe: %s is not a PNG image\n", argv[1]);
    return 1;
  }
  const std::uint8_t* corner = image->pixels.data();
  std::printf("%u %u %u %u %u %u\n", image->width, image->height, corner[0], corner[1], corner[2], corner[3]);
  return 0;
}
