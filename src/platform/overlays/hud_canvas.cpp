#include "platform/overlays/hud_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELNOR_HUD_SSE2 1
#endif

#include "platform/overlays/pixel_math.h"

namespace brindlepot::platform {
namespace {

float length(float x, float y) { return std::sqrt(x * x + y * y); }

#ifdef VELNOR_HUD_SSE2
// Four canvas pixels to their sixteen frame bytes, each exactly as round_to_byte gives it: frame
// conversion touches every channel of a HUD of up to a million pixels, a few times a second.
__m128i four_pixels_to_bytes(const float* rgba) {
  const __m128 scale = _mm_setr_ps(1.0F, 1.0F, 1.0F, 255.0F);
  const __m128 zero = _mm_setzero_ps();
  const __m128 top = _mm_set1_ps(255.0F);
  const __m128 half = _mm_set1_ps(0.5F);
  __m128i words[4];
  for (std::size_t p = 0; p < 4; ++p) {
    __m128 v = _mm_mul_ps(_mm_loadu_ps(rgba + p * 4), scale);
    v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2));  // to blue, green, red, alpha
    v = _mm_min_ps(_mm_max_ps(v, zero), top);           // max gives its second operand, 0, for NaN
    const __m128i whole = _mm_cvttps_epi32(v);
    // All ones (-1) where the fraction, exact in float, is at least a half: subtracting rounds up.
    const __m128 up = _mm_cmpge_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(whole)), half);
    words[p] = _mm_sub_epi32(whole, _mm_castps_si128(up));
  }
  return _mm_packus_epi16(_mm_packs_epi32(words[0], words[1]), _mm_packs_epi32(words[2], words[3]));
}
#endif

}  // namespace

float rounded_box_distance(HudPoint p, HudPoint centre, HudPoint half_extents, float radius) {
  const float qx = std::abs(p.x - centre.x) - (half_extents.x - radius);
  const float qy = std::abs(p.y - centre.y) - (half_extents.y - radius);
  return length(std::max(qx, 0.0F), std::max(qy, 0.0F)) + std::min(std::max(qx, qy), 0.0F) - radius;
}

float disc_distance(HudPoint p, HudPoint centre, float radius) {
  return length(p.x - centre.x, p.y - centre.y) - radius;
}

float capsule_distance(HudPoint p, HudPoint a, HudPoint b, float radius) {
  const float bx = b.x - a.x;
  const float by = b.y - a.y;
  const float px = p.x - a.x;
  const float py = p.y - a.y;
  const float length2 = bx * bx + by * by;
  // A capsule whose ends meet is a disc.
  const float h = length2 > 0.0F ? std::clamp((px * bx + py * by) / length2, 0.0F, 1.0F) : 0.0F;
  return length(px - h * bx, py - h * by) - radius;
}

std::uint32_t hud_pixel_extent(float design_units, float scale) {
  return saturate_u32(std::round(design_units * scale));
}

HudCanvas::HudCanvas(std::uint32_t width, std::uint32_t height, float scale)
    : width_(width), height_(height), scale_(scale),
      channels_(static_cast<std::size_t>(width) * height * 4, 0.0F) {}

HudPoint HudCanvas::sample_point(std::uint32_t column, std::uint32_t row) const {
  return {(static_cast<float>(column) + 0.5F) / scale_, (static_cast<float>(row) + 0.5F) / scale_};
}

OverlayFrame HudCanvas::to_frame() const {
  OverlayFrame frame;
  frame.width = width_;
  frame.height = height_;
  frame.pixels.resize(channels_.size());
  const float* in = channels_.data();
  std::uint8_t* out = frame.pixels.data();
  const std::size_t pixels = channels_.size() / 4;
  std::size_t pixel = 0;
#ifdef VELNOR_HUD_SSE2
  for (; pixel + 4 <= pixels; pixel += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + pixel * 4), four_pixels_to_bytes(in + pixel * 4));
  }
#endif
  for (; pixel < pixels; ++pixel) {
    const float* from = in + pixel * 4;
    std::uint8_t* to = out + pixel * 4;
    to[0] = round_to_byte(from[2]);
    to[1] = round_to_byte(from[1]);
    to[2] = round_to_byte(from[0]);
    to[3] = round_to_byte(from[3] * 255.0F);
  }
  return frame;
}

}  // namespace brindlepot::platform
