/*
 * Plays a looping film by the interface clock. load parses the container, frame_index turns a time
 * into a frame number, and paint keeps one texture that it refills when another frame falls due.
 * The frames are views into the container's bytes, so those bytes must outlive the film.
 */
#include "app/interface/art/film.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/log.h"
#include "platform/image/png_image.h"

namespace brindlepot::app {

Film Film::load(std::span<const std::uint8_t> container) {
  auto contents = FilmContainer::parse(container);
  if (!contents) core::log::warn(kFilmLogTarget, kFilmUnreadableText);
  return Film(std::move(contents));
}

std::uint64_t Film::frame_index(double time_s) const {
  if (!contents_) return 0;
  const double frames = std::floor(time_s * contents_->fps);
  // Negative (and not-a-number) times give 0, times past the range saturate.
  std::uint64_t index = 0;
  // The limit becomes 2^64 as a double, so what passes this test fits the integer cast below.
  if (frames >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
    index = std::numeric_limits<std::uint64_t>::max();
  } else if (frames > 0) {
    index = static_cast<std::uint64_t>(frames);
  }
  // The parser refuses a film with no frames, so the divisor is not zero. At 12 frames a second,
  // 2.5 s is frame 30, which in a film of 20 frames shows index 10.
  return index % contents_->frames.size();
}

FilmPaint Film::paint(TextureStore& textures, double time_s, Rect rect) {
  if (!contents_) return {};
  const std::uint64_t index = frame_index(time_s);
  if (uploaded_index_ != index && failed_index_ != index) {
    const FilmFrame& frame = contents_->frames[index];
    auto image = platform::decode_png_rgba(frame.png);
    if (!image) {
      core::log::debug(kFilmLogTarget, kFilmFrameUnreadableText,
                       {{"error", image.error().message()}, {"index", index}});
      // The texture and uploaded_index_ stay as they were, so the last good frame remains on
      // screen at its own place.
      failed_index_ = index;
    } else {
      const TextureOptions options{TextureFilter::Nearest, false, false};
      patch_width_ = image->width;
      patch_height_ = image->height;
      texture_ = texture_ ? textures.replace(kFilmTextureName, *image, options)
                          : textures.create(kFilmTextureName, *image, options);
      uploaded_index_ = index;
      failed_index_.reset();
    }
  }

  FilmPaint out;
  // The parser refuses a rate of 0. A rate of 12 asks for a repaint after about 0.083 s, while 120
  // is held at 0.016 s.
  out.repaint_after_s = std::max(1.0 / contents_->fps, 0.016);
  // A film that claims no width cannot be scaled into the rectangle.
  if (texture_ && uploaded_index_ && contents_->width > 0) {
    const FilmFrame& shown = contents_->frames[*uploaded_index_];
    // One factor serves both axes: a film 320 wide in a rectangle 640 wide doubles offsets and
    // patch sizes alike.
    const float scale = rect.width() / contents_->width;
    const Point min{rect.min.x + shown.x * scale, rect.min.y + shown.y * scale};
    out.patch = TexturedQuad{{min, {min.x + patch_width_ * scale, min.y + patch_height_ * scale}}, texture_};
  }
  return out;
}

}  // namespace brindlepot::app
