/*
 * Opens a font from memory in two libraries at once and answers questions about its glyphs.
 * parse() creates the handles step by step and gives out a Font only when every step succeeds; the
 * destructor frees whatever a failed attempt had built. FreeType and HarfBuzz both read the same
 * bytes in place, so the bytes must outlive the handles. Character lookup and advances go through
 * HarfBuzz without a lock, while rasterise() rewrites FreeType's glyph slot and therefore holds a
 * mutex.
 */
#include "platform/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace brindlepot::platform {
namespace {

// No glyph box of the HUD comes near this; it keeps a corrupt outline from asking for gigabytes.
constexpr std::int64_t kMaxGlyphSide = 8192;

std::int16_t clamp_i16(long value) {
  if (value < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  if (value > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(value);
}

}  // namespace

// FT_Error_String returns null when FreeType was built without its message table; the text then
// carries the number, as in "FreeType error 3".
std::string FontError::message() const {
  const char* text = FT_Error_String(code_);
  const std::string detail = text != nullptr ? std::string(text) : fmt::format("FreeType error {}", code_);
  return kind_ == Kind::Library ? "could not start the font library: " + detail
                                : "could not parse the font: " + detail;
}

// A handle is null where parse() stopped before making it. The face must go before the library:
// FT_Done_FreeType frees any faces it still has, so a later FT_Done_Face would free one twice.
// owned_ is destroyed after this body, so the bytes outlast all these calls.
Font::~Font() {
  if (hb_font_ != nullptr) hb_font_destroy(hb_font_);
  if (hb_face_ != nullptr) hb_face_destroy(hb_face_);
  if (hb_blob_ != nullptr) hb_blob_destroy(hb_blob_);
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

std::expected<std::unique_ptr<Font>, FontError> Font::parse(std::vector<std::uint8_t> owned,
                                                            std::span<const std::uint8_t> bytes) {
  auto font = std::make_unique<Font>(ConstructionKey{});
  font->owned_ = std::move(owned);
  // Taken after the move, so the span views the vector the Font itself holds. An empty owned_
  // means the caller's bytes are used and must stay alive.
  font->bytes_ = font->owned_.empty() ? bytes : std::span<const std::uint8_t>(font->owned_);
  if (const FT_Error error = FT_Init_FreeType(&font->library_); error != 0) {
    // Null tells the destructor that there is no library to release when the early return destroys
    // the Font.
    font->library_ = nullptr;
    return std::unexpected(FontError::library(error));
  }
  if (const FT_Error error = FT_New_Memory_Face(font->library_, font->bytes_.data(),
                                                static_cast<FT_Long>(font->bytes_.size()), 0, &font->face_);
      error != 0) {
    font->face_ = nullptr;
    return std::unexpected(FontError::parse(error));
  }
  // Only fonts with outlines and a metric span can be drawn at a pixel scale.
  if (!FT_IS_SCALABLE(font->face_) || font->face_->units_per_EM == 0 ||
      font->face_->ascender <= font->face_->descender) {
    // FreeType took these bytes, so the refusal borrows one of its codes. rasterise() divides by
    // the ascender-to-descender span, which this check keeps above zero.
    return std::unexpected(FontError::parse(FT_Err_Invalid_File_Format));
  }
  font->units_per_em_ = font->face_->units_per_EM;
  font->ascender_ = clamp_i16(font->face_->ascender);
  font->descender_ = clamp_i16(font->face_->descender);

  // The read-only mode lets HarfBuzz use the bytes without copying them, and no destroy callback
  // is passed because the Font keeps them alive.
  font->hb_blob_ = hb_blob_create_or_fail(reinterpret_cast<const char*>(font->bytes_.data()),
                                          static_cast<unsigned>(font->bytes_.size()), HB_MEMORY_MODE_READONLY,
                                          nullptr, nullptr);
  if (font->hb_blob_ == nullptr) return std::unexpected(FontError::parse(FT_Err_Out_Of_Memory));
  font->hb_face_ = hb_face_create(font->hb_blob_, 0);
  font->hb_font_ = hb_font_create(font->hb_face_);
  // Shaping is read-only from here on, so any thread may shape with the font at once.
  hb_font_make_immutable(font->hb_font_);
  return font;
}

std::expected<std::unique_ptr<Font>, FontError> parse_font(std::vector<std::uint8_t> bytes) {
  if (bytes.empty()) return std::unexpected(FontError::parse(FT_Err_Invalid_File_Format));
  return Font::parse(std::move(bytes), {});
}

std::expected<std::unique_ptr<Font>, FontError> parse_static_font(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::unexpected(FontError::parse(FT_Err_Invalid_File_Format));
  return Font::parse({}, bytes);
}

std::uint16_t Font::glyph_id(char32_t c) const {
  hb_codepoint_t glyph = 0;
  // Glyph ids travel as 16 bits here. A larger one counts as missing, since cutting it down would
  // name a different glyph.
  if (!hb_font_get_nominal_glyph(hb_font_, c, &glyph) || glyph > std::numeric_limits<std::uint16_t>::max()) {
    return 0;
  }
  return static_cast<std::uint16_t>(glyph);
}

std::int32_t Font::advance(std::uint16_t glyph) const { return hb_font_get_glyph_h_advance(hb_font_, glyph); }

std::optional<GlyphCoverage> Font::rasterise(std::uint16_t glyph, float pixel_scale, float x, float y) const {
  // NaN or infinity would have no meaningful result in the rounding and integer casts below.
  if (!(pixel_scale > 0.0F) || !std::isfinite(pixel_scale) || !std::isfinite(x) || !std::isfinite(y)) {
    return std::nullopt;
  }
  // Held until the bitmap is drawn, because the outline is scaled in place inside the face's
  // shared slot. The next load refills the slot, so the changed points do no harm.
  const std::lock_guard lock(outline_mutex_);
  // Unscaled loading gives points in font units, so no pixel size is set on the face and one face
  // serves every scale.
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    return std::nullopt;
  }
  FT_Outline& outline = face_->glyph->outline;
  if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE || outline.n_points == 0) return std::nullopt;

  // Font units to 26.6 pixels, y up, with the fraction of the origin folded in; the whole pixels
  // of the origin place the box afterwards.
  const double k = static_cast<double>(pixel_scale) / (static_cast<double>(ascender_) - descender_);
  // With a span of 1000, scale 20 and origin (10.25, 30.75), k is 0.02, the whole part (10, 30)
  // and the fraction (0.25, 0.75). A point (500, 700) becomes (10.25, 13.25) pixels, stored as
  // (656, 848). floor also keeps the fraction at 0 or more for negative origins: -0.25 splits into
  // -1 and 0.75.
  const double whole_x = std::floor(static_cast<double>(x));
  const double whole_y = std::floor(static_cast<double>(y));
  const double fraction_x = x - whole_x;
  const double fraction_y = y - whole_y;
  for (short i = 0; i < outline.n_points; ++i) {
    FT_Vector& point = outline.points[i];
    point.x = std::lround((static_cast<double>(point.x) * k + fraction_x) * 64.0);
    // The fraction is subtracted because the outline's y points up while the origin's points down.
    point.y = std::lround((static_cast<double>(point.y) * k - fraction_y) * 64.0);
  }
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  // Rounding outwards to whole pixels keeps partly covered edge pixels inside the box.
  const std::int64_t x_min = static_cast<std::int64_t>(std::floor(box.xMin / 64.0));
  const std::int64_t y_min = static_cast<std::int64_t>(std::floor(box.yMin / 64.0));
  const std::int64_t x_max = static_cast<std::int64_t>(std::ceil(box.xMax / 64.0));
  const std::int64_t y_max = static_cast<std::int64_t>(std::ceil(box.yMax / 64.0));
  const std::int64_t width = x_max - x_min;
  const std::int64_t height = y_max - y_min;
  if (width <= 0 || height <= 0 || width > kMaxGlyphSide || height > kMaxGlyphSide) return std::nullopt;
  // Moves the box's lower left corner to (0, 0), where the bitmap begins. The shift is whole
  // pixels, so the subpixel position is kept.
  FT_Outline_Translate(&outline, static_cast<FT_Pos>(-x_min * 64), static_cast<FT_Pos>(-y_min * 64));

  std::vector<unsigned char> gray(static_cast<std::size_t>(width * height), 0);
  FT_Bitmap bitmap{};
  bitmap.rows = static_cast<unsigned>(height);
  bitmap.width = static_cast<unsigned>(width);
  bitmap.pitch = static_cast<int>(width);  // positive: the first row is the top one
  bitmap.buffer = gray.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  outline.flags |= FT_OUTLINE_HIGH_PRECISION;
  if (FT_Outline_Get_Bitmap(library_, &outline, &bitmap) != 0) return std::nullopt;

  GlyphCoverage coverage;
  const double left = whole_x + static_cast<double>(x_min);
  // The box's top is its largest y upwards. In the example above y_max is 14, so top is 30 - 14 =
  // 16.
  const double top = whole_y - static_cast<double>(y_max);
  // Half the int32 range keeps the casts defined and leaves room to add a width or height of up to
  // 8192.
  if (std::abs(left) > std::numeric_limits<std::int32_t>::max() / 2 ||
      std::abs(top) > std::numeric_limits<std::int32_t>::max() / 2) {
    return std::nullopt;
  }
  coverage.left = static_cast<std::int32_t>(left);
  coverage.top = static_cast<std::int32_t>(top);
  coverage.width = static_cast<std::uint32_t>(width);
  coverage.height = static_cast<std::uint32_t>(height);
  coverage.values.resize(gray.size());
  for (std::size_t i = 0; i < gray.size(); ++i) coverage.values[i] = static_cast<float>(gray[i]) / 255.0F;
  return coverage;
}

}  // namespace brindlepot::platform
