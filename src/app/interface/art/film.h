#pragma once

// The setup card's film: PNG patches from the embedded "QZFILM1" container painted over the
// card's own illustration, one frame at a time by the interface clock.
#include <cstdint>
#include <optional>
#include <span>

#include "app/interface/art/film_container.h"
#include "app/interface/kit/paint.h"
#include "app/interface/kit/texture_store.h"

namespace brindlepot::app {

inline constexpr std::string_view kFilmLogTarget = "brindlepot_app::film";
inline constexpr std::string_view kFilmUnreadableText = "animation could not be read; it will not be shown";
inline constexpr std::string_view kFilmFrameUnreadableText = "animation frame unreadable";
inline constexpr std::string_view kFilmTextureName = "film-frame";

struct FilmPaint {
  std::optional<TexturedQuad> patch;  // nothing without a film or before a frame decoded
  double repaint_after_s = 0;         // when the caller should paint again; 0 without a film
};

class Film {
 public:
  // A film that shows nothing.
  Film() = default;
  // Never fails: a container that cannot be read gives a film that shows nothing (and a warning).
  static Film load(std::span<const std::uint8_t> container);

  bool has_film() const { return contents_.has_value(); }
  // The frame shown at `time_s` seconds of the interface clock.
  std::uint64_t frame_index(double time_s) const;
  // Uploads the frame due at `time_s` when it is not the one uploaded last, and returns its patch
  // placed in `rect` (the whole film's rectangle).
  FilmPaint paint(TextureStore& textures, double time_s, Rect rect);

 private:
  explicit Film(std::optional<FilmContainer> contents) : contents_(std::move(contents)) {}

  std::optional<FilmContainer> contents_;
  TextureHandle texture_;
  std::optional<std::uint64_t> uploaded_index_;
  // A frame that would not decode is not tried again on every repaint while it is due.
  std::optional<std::uint64_t> failed_index_;
  std::uint32_t patch_width_ = 0;
  std::uint32_t patch_height_ = 0;
};

}  // namespace brindlepot::app
