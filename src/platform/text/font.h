#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A parsed font: face 0 of one set of bytes, serving FreeType (outlines, rasterising) and a
// HarfBuzz face (character map, advances, shaping) at once.
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_blob_t hb_blob_t;
typedef struct hb_face_t hb_face_t;
typedef struct hb_font_t hb_font_t;

namespace brindlepot::platform {

// Why a font's bytes could not be used.
class FontError {
 public:
  enum class Kind : std::uint8_t { Library, Parse };

  static FontError library(int code) { return {Kind::Library, code}; }
  static FontError parse(int code) { return {Kind::Parse, code}; }

  Kind kind() const { return kind_; }
  // FreeType's error code.
  int code() const { return code_; }
  // "could not parse the font: …" with FreeType's own text for the code.
  std::string message() const;

  bool operator==(const FontError&) const = default;

 private:
  FontError(Kind kind, int code) : kind_(kind), code_(code) {}

  Kind kind_;
  int code_;
};

// One glyph's coverage as the rasteriser gives it: a box of whole pixels placed at (left, top)
// in the target's pixels (y downwards), one value 0..1 per pixel, rows top-down.
struct GlyphCoverage {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<float> values;
};

class Font {
  struct ConstructionKey {
    explicit ConstructionKey() = default;
  };

 public:
  explicit Font(ConstructionKey) {}
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  std::uint16_t units_per_em() const { return units_per_em_; }
  std::int16_t ascender() const { return ascender_; }
  std::int16_t descender() const { return descender_; }

  // The character map's glyph for `c`; 0 when the font has none.
  std::uint16_t glyph_id(char32_t c) const;
  // The glyph's horizontal advance in font units.
  std::int32_t advance(std::uint16_t glyph) const;
  // The shaping face, at a scale of one font unit (advances and offsets come in font units).
  hb_font_t* shaping_font() const { return hb_font_; }

  // The glyph's outline at `pixel_scale` (the height in pixels of the ascender-to-descender
  // span) with its origin at (x, y) pixels, y downwards; none for a glyph without an outline.
  std::optional<GlyphCoverage> rasterise(std::uint16_t glyph, float pixel_scale, float x, float y) const;

 private:
  friend std::expected<std::unique_ptr<Font>, FontError> parse_font(std::vector<std::uint8_t> bytes);
  friend std::expected<std::unique_ptr<Font>, FontError> parse_static_font(std::span<const std::uint8_t> bytes);
  static std::expected<std::unique_ptr<Font>, FontError> parse(std::vector<std::uint8_t> owned,
                                                               std::span<const std::uint8_t> bytes);

  std::vector<std::uint8_t> owned_;
  std::span<const std::uint8_t> bytes_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  hb_blob_t* hb_blob_ = nullptr;
  hb_face_t* hb_face_ = nullptr;
  hb_font_t* hb_font_ = nullptr;
  std::uint16_t units_per_em_ = 0;
  std::int16_t ascender_ = 0;
  std::int16_t descender_ = 0;
  // A FreeType face loads glyphs into its one slot: one rasterising caller at a time.
  mutable std::mutex outline_mutex_;
};

// Face 0 of `bytes`, which the font keeps.
std::expected<std::unique_ptr<Font>, FontError> parse_font(std::vector<std::uint8_t> bytes);
// Face 0 of bytes that live for the whole process (an embedded font), without a copy.
std::expected<std::unique_ptr<Font>, FontError> parse_static_font(std::span<const std::uint8_t> bytes);

}  // namespace brindlepot::platform
