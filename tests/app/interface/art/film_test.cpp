/*
 * Checks the animation container and its player. Parsing turns the bytes into a size, a frame rate
 * and a list of patches, each a PNG with a place in the picture; the player picks a patch from the
 * interface time, uploads it when the frame changes and scales it into the banner rectangle. Tests
 * build containers with the encoder, or by hand where the header must disagree with the content,
 * and also inspect the embedded film. A recording texture store shows when uploads happen.
 */
#include "app/interface/art/film.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brindlepot_interface_assets.h"
#include "core/base/log.h"
#include "platform/image/png_image.h"
#include "support/recording_texture_store.h"

namespace brindlepot::app {
namespace {

using test::RecordingTextureStore;

// The shade fills all four channels, alpha included.
std::vector<std::uint8_t> patch_png(std::uint32_t width, std::uint32_t height, std::uint8_t shade) {
  platform::RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, shade)};
  return *platform::encode_png_rgba(image);
}

// Takes the encoder's success for granted, so it is only for patches the encoder accepts.
std::vector<std::uint8_t> container(std::uint16_t fps, std::vector<FilmPatch> patches) {
  return *encode_film_container(1086, 316, fps, patches);
}

// Builds only the 16 header bytes, with rate and count written low byte first. The count can thus
// promise records that do not follow, or be zero.
std::vector<std::uint8_t> header(std::uint16_t fps, std::uint16_t count) {
  std::vector<std::uint8_t> out{'Q', 'Z', 'F', 'I', 'L', 'M', '1', 0, 0x3e, 0x04, 0x3c, 0x01};
  for (const std::uint16_t v : {fps, count}) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return out;
}

TEST(FilmContainer, ReadsHeaderAndRecordsWithoutCopyingThePatches) {
  const auto bytes = container(12, {{161, 32, {1, 2, 3}}, {683, 74, {4, 5}}});
  const auto film = FilmContainer::parse(bytes);
  ASSERT_TRUE(film.has_value());
  EXPECT_EQ(film->width, 1086.0f);
  EXPECT_EQ(film->height, 316.0f);
  EXPECT_EQ(film->fps, 12);
  ASSERT_EQ(film->frames.size(), 2u);
  EXPECT_EQ(film->frames[1].x, 683.0f);
  EXPECT_EQ(film->frames[1].y, 74.0f);
  // Comparing addresses shows that a frame's PNG is a view into the container. The bytes must
  // therefore outlive the parsed film.
  EXPECT_EQ(film->frames[0].png.data(), bytes.data() + kFilmHeaderSize + kFilmRecordHeadSize);
  EXPECT_EQ(film->frames[1].png.size(), 2u);
}

TEST(FilmContainer, RefusesEveryBrokenShapeAndAcceptsTrailingBytes) {
  // The base for the broken variants: one record with three bytes of PNG data. The parser does not
  // look into the patch, so these need not be a real image.
  const auto good = container(12, {{1, 2, {9, 9, 9}}});
  auto record_past_end = good;
  record_past_end[kFilmHeaderSize + 4] += 1;  // the PNG length now runs one byte past the end
  auto trailing = good;
  trailing.insert(trailing.end(), {0xde, 0xad});
  auto bad_magic = good;
  bad_magic[6] = '2';

  // Each row breaks one thing, so a wrong result points to a single check. The row with rate 0
  // comes from the encoder, which lets that value through; refusing it is left to the parser.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool accepted;
  } cases[] = {
      {"empty", {}, false},
      {"shorter than the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 15), false},
      {"another magic", bad_magic, false},
      {"16 bytes, count 0", header(12, 0), false},
      {"count 1 without a record", header(12, 1), false},
      {"record head cut", [&] { auto h = header(12, 1); h.insert(h.end(), {1, 0, 2, 0, 3, 0, 0}); return h; }(), false},
      {"record one byte past the end", record_past_end, false},
      {"fps 0 after the frames", container(0, {{1, 2, {9}}}), false},
      {"trailing bytes", trailing, true},
      {"whole", good, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilmContainer::parse(c.bytes).has_value(), c.accepted) << c.name;
  }
}

TEST(FilmContainer, EmbeddedFilmFollowsTheFormatsSizesAndPlaces) {
  const auto bytes = assets::find_asset("setup.qzfilm");
  ASSERT_TRUE(bytes.has_value());
  const auto film = FilmContainer::parse(*bytes);
  ASSERT_TRUE(film.has_value());
  EXPECT_EQ(film->width, 1086.0f);
  EXPECT_EQ(film->height, 316.0f);
  EXPECT_EQ(film->fps, 12);
  ASSERT_EQ(film->frames.size(), 122u);
  for (std::size_t i = 0; i < film->frames.size(); ++i) {
    const FilmFrame& frame = film->frames[i];
    const auto patch = platform::decode_png_rgba(frame.png);
    ASSERT_TRUE(patch.has_value()) << "frame " << i;
    // The ranges fit together: at the largest place and size a patch ends at 683 + 315 = 998 and
    // 74 + 203 = 277, still inside the 1086 × 316 picture.
    EXPECT_TRUE(patch->width >= 130 && patch->width <= 315) << "frame " << i;
    EXPECT_TRUE(patch->height >= 161 && patch->height <= 203) << "frame " << i;
    EXPECT_TRUE(frame.x >= 161 && frame.x <= 683) << "frame " << i;
    EXPECT_TRUE(frame.y >= 32 && frame.y <= 74) << "frame " << i;
  }
}

// Each patch is painted over the banner's own picture: only the cat may cover it, so every pixel
// around the cat (the patch's corners and its rim) is see-through, and the cat itself is not.
TEST(FilmContainer, EmbeddedFramesAreTransparentAroundTheCat) {
  const auto bytes = assets::find_asset("setup.qzfilm");
  ASSERT_TRUE(bytes.has_value());
  const auto film = FilmContainer::parse(*bytes);
  ASSERT_TRUE(film.has_value());
  for (std::size_t i = 0; i < film->frames.size(); ++i) {
    const auto patch = platform::decode_png_rgba(film->frames[i].png);
    ASSERT_TRUE(patch.has_value()) << "frame " << i;
    const auto alpha = [&](std::uint32_t x, std::uint32_t y) { return patch->pixels[(y * patch->width + x) * 4 + 3]; };
    // Counts pixels on the four edges that are not fully transparent. Corners are visited twice,
    // which does not matter because the sum must be zero.
    std::size_t rim_opaque = 0;
    for (std::uint32_t x = 0; x < patch->width; ++x)
      rim_opaque += (alpha(x, 0) != 0) + (alpha(x, patch->height - 1) != 0);
    for (std::uint32_t y = 0; y < patch->height; ++y)
      rim_opaque += (alpha(0, y) != 0) + (alpha(patch->width - 1, y) != 0);
    EXPECT_EQ(rim_opaque, 0u) << "frame " << i;
    std::size_t transparent = 0;
    std::size_t opaque_cat = 0;
    // Starts at the first alpha byte and steps one pixel at a time. Partly transparent pixels,
    // such as soft edges, count on neither side.
    for (std::size_t p = 3; p < patch->pixels.size(); p += 4) {
      transparent += patch->pixels[p] == 0;
      opaque_cat += patch->pixels[p] == 255;
    }
    const std::size_t area = std::size_t{patch->width} * patch->height;
    // Over a quarter of the patch must be see-through and over a tenth solid, so neither a filled
    // rectangle nor an empty patch passes.
    EXPECT_GT(transparent, area / 4) << "frame " << i;
    EXPECT_GT(opaque_cat, area / 10) << "frame " << i;
  }
}

// A synthetic film of 122 frames, as many as the embedded one has, with a banner at half the
// film's size, so every place and size is halved on screen.
class FilmPlayer : public ::testing::Test {
 protected:
  FilmPlayer() {
    // Each frame lies one pixel further right than the one before, so the drawn place tells which
    // frame it belongs to.
    for (std::uint16_t i = 0; i < 122; ++i) patches.push_back({static_cast<std::uint16_t>(161 + i), 40, {}});
    // Small patches keep the test fast; sizes differ so a replaced texture shows which one it is.
    patches[0].png = patch_png(130, 162, 10);
    patches[1].png = patch_png(131, 163, 20);
    patches[120].png = patch_png(140, 170, 30);
    patches[121].png = patch_png(141, 171, 40);
    for (auto& patch : patches) {
      if (patch.png.empty()) patch.png = patch_png(132, 164, 50);
    }
    // Must come after every patch has its PNG, since the container is encoded from the patches as
    // they are now. A test that changes a patch has to encode again.
    bytes = container(12, patches);
  }

  std::vector<FilmPatch> patches;
  std::vector<std::uint8_t> bytes;
  RecordingTextureStore textures;
  const Rect banner{{10, 20}, {10 + 543, 20 + 158}};
};

TEST_F(FilmPlayer, FrameIndexFollowsTheInterfaceClock) {
  const Film film = Film::load(bytes);
  EXPECT_EQ(film.frame_index(0.0), 0u);
  // 10 s at 12 frames per second is frame 120; 10.25 s is frame 123, which wraps around to 1. A
  // time before zero stays at frame 0.
  EXPECT_EQ(film.frame_index(10.0), 120u);
  EXPECT_EQ(film.frame_index(10.25), 1u);  // 123 mod 122
  EXPECT_EQ(film.frame_index(-3.0), 0u);
  // The product is far too large for an integer, so the count stops at the largest 64-bit value
  // before the remainder is taken.
  EXPECT_EQ(film.frame_index(1e300), std::numeric_limits<std::uint64_t>::max() % 122);
}

TEST_F(FilmPlayer, UploadsOnlyWhenTheFrameChangesFirstCreatingThenReplacing) {
  Film film = Film::load(bytes);
  const FilmPaint first = film.paint(textures, 0.0, banner);
  film.paint(textures, 0.05, banner);  // still frame 0
  // A little past the frame boundary, so that rounding cannot leave the time in frame 0.
  const FilmPaint second = film.paint(textures, 1.0 / 12 + 0.001, banner);

  ASSERT_EQ(textures.calls.size(), 2u);
  EXPECT_EQ(textures.calls[0].call, RecordingTextureStore::Call::Create);
  EXPECT_EQ(textures.calls[1].call, RecordingTextureStore::Call::Replace);
  for (const auto& call : textures.calls) {
    EXPECT_EQ(call.name, "film-frame");
    EXPECT_EQ(call.options.filter, TextureFilter::Nearest);
    EXPECT_FALSE(call.options.mipmaps);
  }
  EXPECT_EQ(textures.calls[1].image.width, 131u);
  ASSERT_TRUE(first.patch && second.patch);
  // Replacing keeps the texture id, so a patch painted earlier refers to the same texture with new
  // content.
  EXPECT_EQ(first.patch->texture.id, second.patch->texture.id);
  // At time 0 the whole frame is still ahead, so the next repaint is due after a full twelfth of a
  // second.
  EXPECT_NEAR(first.repaint_after_s, 1.0 / 12, 1e-9);
}

TEST_F(FilmPlayer, ScalesPatchesIntoTheBannerRectangle) {
  Film film = Film::load(bytes);
  const FilmPaint paint = film.paint(textures, 10.0, banner);  // frame 120 at (281, 40), 140 × 170
  ASSERT_TRUE(paint.patch.has_value());
  // Frame 120 lies at x = 161 + 120 = 281. At a scale of 0.5 its offset is (140.5, 20) and its
  // size 70 × 85, added to the banner's corner (10, 20).
  EXPECT_EQ(paint.patch->rect, (Rect{{10 + 281 * 0.5f, 20 + 40 * 0.5f}, {10 + 281 * 0.5f + 70, 20 + 20 + 85}}));
  EXPECT_EQ(paint.patch->tint, (PremultipliedRgba{255, 255, 255, 255}));
}

TEST_F(FilmPlayer, AnUndecodableFrameKeepsThePreviousTextureAndSaysSoOnce) {
  patches[1].png = {0x89, 'P', 'N', 'G', 1, 2, 3};
  bytes = container(12, patches);
  Film film = Film::load(bytes);
  film.paint(textures, 0.0, banner);

  // Capturing begins after frame 0 was painted, so the events counted below come from the broken
  // frame alone.
  core::log::ScopedCapture log(core::log::Level::Debug);
  const FilmPaint paint = film.paint(textures, 1.5 / 12, banner);
  // Still frame 1, as 1.6 rounds down to 1. The failed frame is neither uploaded nor reported a
  // second time.
  film.paint(textures, 1.6 / 12, banner);
  EXPECT_EQ(textures.calls.size(), 1u);
  ASSERT_TRUE(paint.patch.has_value());
  // The old texture also keeps its old place; frame 1 would lie at 162 instead of 161.
  EXPECT_EQ(paint.patch->rect.min.x, 10 + 161 * 0.5f);  // still frame 0's place
  const auto events = log.sink().events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message, "animation frame unreadable");
  EXPECT_EQ(events[0].target, "brindlepot_app::film");
  ASSERT_NE(events[0].field("index"), nullptr);
  EXPECT_EQ(std::get<std::uint64_t>(*events[0].field("index")), 1u);
  EXPECT_NE(events[0].field("error"), nullptr);

  // A failure does not stop the player: the next readable frame is uploaded as usual.
  film.paint(textures, 2.0 / 12, banner);  // frame 2 decodes again
  EXPECT_EQ(textures.calls.size(), 2u);
}

TEST(FilmLoad, AnUnreadableContainerWarnsAndShowsNothing) {
  core::log::ScopedCapture log;
  RecordingTextureStore textures;
  // A count of zero is refused by the parser, so loading ends without a film.
  Film film = Film::load(header(12, 0));
  EXPECT_FALSE(film.has_film());
  // Painting without a film is allowed and gives no patch and no upload, so a caller need not ask
  // has_film() first.
  const FilmPaint paint = film.paint(textures, 1.0, {{0, 0}, {543, 158}});
  EXPECT_FALSE(paint.patch.has_value());
  EXPECT_TRUE(textures.calls.empty());
  const auto events = log.sink().events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, core::log::Level::Warn);
  EXPECT_EQ(events[0].message, "animation could not be read; it will not be shown");
  EXPECT_EQ(events[0].target, "brindlepot_app::film");
}

}  // namespace
}  // namespace brindlepot::app
