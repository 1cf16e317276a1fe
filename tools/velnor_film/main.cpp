// The setup card's film: the pixel cat walking from the PC on the left to the Mac on the right,
// 122 RGBA patches painted over the card's own illustration (1086 × 316 film pixels, 12 frames
// a second), packed into a "QZFILM1" container. The same tool dumps a container back to PNGs.
//
// Usage: velnor_film draw <out.qzfilm>
//        velnor_film dump <in.qzfilm> <folder>   (frame-NNN.png, and the places in frames.txt)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "app/interface/art/film_container.h"
#include "platform/image/png_image.h"
#include "raster.h"
#include "tool_output.h"

namespace {

using namespace brindlepot::tools;
using brindlepot::app::FilmContainer;
using brindlepot::app::FilmPatch;

constexpr std::uint16_t kFilmWidth = 1086;
constexpr std::uint16_t kFilmHeight = 316;
constexpr std::uint16_t kFps = 12;
// At 12 frames a second this is a little over ten seconds, so just over ten walk cycles.
constexpr int kFrames = 122;
constexpr std::uint32_t kPatchWidth = 176;
constexpr std::uint32_t kPatchHeight = 180;
// First and last left edge of the patch. At the last one its right edge is 683 + 176 = 859, still
// inside the film's 1086.
constexpr int kFirstX = 161;
constexpr int kLastX = 683;
constexpr int kBaseY = 53;  // the bob keeps the patch between 32 and 74

// One walk cycle a second: legs swing, the tail sways, the body bobs.
brindlepot::platform::RgbaImage draw_cat(double phase) {
  constexpr Colour kFur{143, 163, 192};
  constexpr Colour kFurDark{69, 84, 122};
  constexpr Colour kBelly{201, 214, 222};
  constexpr Colour kEye{127, 240, 222};
  constexpr Colour kNose{224, 127, 134};
  constexpr Colour kInk{27, 34, 48};

  // Sine and cosine are a quarter cycle apart, so the near feet are highest as the legs pass under
  // the hips (phase 0) and on the ground at full stride (phase π/2).
  const double swing = std::sin(phase);
  const double lift = std::abs(std::cos(phase));
  Canvas canvas(kPatchWidth, kPatchHeight);
  // Tail, behind the body.
  const double tail_tip = 44 + 10 * std::sin(phase + 1);
  canvas.fill([&](double x, double y) { return capsule(x, y, 44, 112, 16, tail_tip, 7); }, kFurDark);
  // Far legs, darker, then the body, then the near legs.
  for (const double side : {-1.0, 1.0}) {
    // Painting order gives the depth: the pass for side -1 draws the far legs, then the pass for
    // side 1 covers their tops with body and belly before adding the near legs.
    const double offset = side * 14 * swing;
    const Colour colour = side < 0 ? kFurDark : kFur;
    if (side > 0) {
      canvas.fill([](double x, double y) { return ellipse(x, y, 88, 118, 54, 30); }, kFur);
      canvas.fill([](double x, double y) { return ellipse(x, y, 92, 130, 38, 14); }, kBelly);
    }
    for (const double hip : {58.0, 118.0}) {
      // Legs on either side of the body's middle, x = 88, swing in opposite directions, and the
      // far pair mirrors the near one. At swing 1 the near feet stand at 44 and 132, the far feet
      // at 72 and 104.
      const double foot_x = hip + offset * (hip < 88 ? -1 : 1);
      const double foot_y = 168 - 6 * lift * (side > 0 ? 1 : 0);
      canvas.fill([&](double x, double y) { return capsule(x, y, hip, 128, foot_x, foot_y, 7); }, colour);
    }
  }
  // Head with ears, eyes and nose.
  canvas.fill([](double x, double y) { return disc(x, y, 140, 82, 28); }, kFur);
  canvas.fill([](double x, double y) { return triangle(x, y, 118, 70, 124, 38, 138, 58); }, kFur);
  canvas.fill([](double x, double y) { return triangle(x, y, 144, 56, 160, 36, 164, 68); }, kFur);
  canvas.fill([](double x, double y) { return triangle(x, y, 123, 62, 126, 46, 133, 57); }, kNose);
  canvas.fill([](double x, double y) { return triangle(x, y, 149, 56, 158, 45, 159, 62); }, kNose);
  for (const double eye_x : {132.0, 154.0}) {
    canvas.fill([&](double x, double y) { return ellipse(x, y, eye_x, 80, 5, 7); }, kEye);
    // The pupil sits one pixel right of and below the eye's centre, so the cat looks the way it
    // walks.
    canvas.fill([&](double x, double y) { return ellipse(x, y, eye_x + 1, 81, 2, 5); }, kInk);
  }
  canvas.fill([](double x, double y) { return triangle(x, y, 146, 92, 154, 92, 150, 97); }, kNose);
  return canvas.image();
}

int draw(const std::filesystem::path& out) {
  std::vector<FilmPatch> patches;
  for (int i = 0; i < kFrames; ++i) {
    // The pose repeats every 12 frames: frame 12 looks like frame 0 and only its place differs.
    const double phase = 2 * std::numbers::pi * i / kFps;
    const auto png = brindlepot::platform::encode_png_rgba(draw_cat(phase));
    if (!png) {
      std::fprintf(stderr, "velnor_film: %s\n", png.error().message().c_str());
      return 1;
    }
    // Dividing by kFrames - 1 puts frame 121 exactly on kLastX. The sum is done in double and
    // rounded per frame, so no error builds up: frame 1 is at 161 + 4 = 165, frame 60 at 161 + 259
    // = 420.
    const int x = kFirstX + static_cast<int>(std::lround((kLastX - kFirstX) * static_cast<double>(i) / (kFrames - 1)));
    // The absolute sine lifts the whole patch twice a cycle, highest at full stride. Frame 0 is at
    // 53, frame 1 at 49 and frame 3 at 45, so y stays within 45 to 53.
    const int y = kBaseY + static_cast<int>(std::lround(-8 * std::abs(std::sin(phase))));
    patches.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), *png});
  }
  // The output is opened only after all frames are encoded, so a failure up to here leaves an
  // existing file as it was.
  const auto container = brindlepot::app::encode_film_container(kFilmWidth, kFilmHeight, kFps, patches);
  if (!container) {
    std::fprintf(stderr, "velnor_film: the film does not fit its container\n");
    return 1;
  }
  return write_output(out, *container) ? 0 : 1;
}

int dump(const std::filesystem::path& in, const std::filesystem::path& folder) {
  std::ifstream file(in, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  const auto film = FilmContainer::parse(bytes);
  if (!film) {
    std::fprintf(stderr, "velnor_film: %s is not a film container\n", in.string().c_str());
    return 1;
  }
  // Must come before the first write, because an ofstream does not create missing folders. A
  // folder that already exists is fine.
  std::filesystem::create_directories(folder);
  std::string places = "width " + std::to_string(static_cast<int>(film->width)) + " height " +
                       std::to_string(static_cast<int>(film->height)) + " fps " + std::to_string(film->fps) + "\n";
  for (std::size_t i = 0; i < film->frames.size(); ++i) {
    char name[32];
    // Three digits keep the names in frame order when sorted, up to frame-999. The buffer also
    // holds a 20-digit index: 6 + 20 + 4 characters and the null make 31.
    std::snprintf(name, sizeof name, "frame-%03zu.png", i);
    // The stored PNG bytes are written unchanged. A failed write ends the dump here, before
    // frames.txt is written.
    if (!write_output(folder / name, film->frames[i].png)) return 1;
    places += std::string(name) + " x " + std::to_string(static_cast<int>(film->frames[i].x)) + " y " +
              std::to_string(static_cast<int>(film->frames[i].y)) + "\n";
  }
  return write_output(folder / "frames.txt", std::span(reinterpret_cast<const std::uint8_t*>(places.data()), places.size()))
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "draw" && argc == 3) return draw(argv[2]);
  if (command == "dump" && argc == 4) return dump(argv[2], argv[3]);
  std::fprintf(stderr, "usage: velnor_film draw <out.qzfilm> | velnor_film dump <in.qzfilm> <folder>\n");
  return 2;
}
