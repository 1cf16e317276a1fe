// Draws the application icon: two screens side by side joined by the pointer's path, the left
// screen green and the right one blue (the brand emblem's two glow passes look for exactly those
// colours on those sides). 256 × 256 RGBA, the same bytes on every run.
//
// Usage: velnor_icon <out.png>
#include <cstdio>

#include "platform/image/png_image.h"
#include "raster.h"
#include "tool_output.h"

namespace {

using namespace brindlepot::tools;

brindlepot::platform::RgbaImage draw_icon() {
  constexpr Colour kTile{22, 28, 40};
  constexpr Colour kGreen{72, 226, 150};
  constexpr Colour kGreenDark{22, 92, 70};
  constexpr Colour kBlue{64, 150, 250};
  constexpr Colour kBlueDark{24, 60, 120};
  constexpr Colour kLink{236, 242, 248};

  Canvas canvas(256, 256);
  canvas.fill([](double x, double y) { return rounded_box(x, y, 128, 128, 124, 124, 44); }, kTile);
  const struct {
    double cx;
    Colour frame, face;
  } screens[] = {{68, kGreen, kGreenDark}, {188, kBlue, kBlueDark}};
  for (const auto& s : screens) {
    canvas.fill([&](double x, double y) { return rounded_box(x, y, s.cx, 112, 48, 38, 8); }, s.frame);
    canvas.fill([&](double x, double y) { return rounded_box(x, y, s.cx, 110, 40, 30, 4); }, s.face);
    canvas.fill([&](double x, double y) { return rounded_box(x, y, s.cx, 164, 7, 12, 2); }, s.frame);
    canvas.fill([&](double x, double y) { return rounded_box(x, y, s.cx, 178, 24, 4, 3); }, s.frame);
  }
  canvas.fill([](double x, double y) { return capsule(x, y, 52, 112, 204, 112, 5); },
              {kLink.r, kLink.g, kLink.b, 0.9});
  for (const double cx : {52.0, 204.0}) {
    canvas.fill([&](double x, double y) { return disc(x, y, cx, 112, 11); }, kLink);
  }
  return canvas.image();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velnor_icon <out.png>\n");
    return 2;
  }
  const auto png = brindlepot::platform::encode_png_rgba(draw_icon());
  if (!png) {
    std::fprintf(stderr, "velnor_icon: %s\n", png.error().message().c_str());
    return 1;
  }
  return write_output(argv[1], *png) ? 0 : 1;
}
