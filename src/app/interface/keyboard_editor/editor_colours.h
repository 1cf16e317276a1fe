#pragma once

// The editor's state colours, shared by its texts, keys and chips.
#include <cstdint>

#include "app/interface/paint.h"

namespace brindlepot::app {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kEditorBlue{50, 206, 247};
inline constexpr Rgb kEditorMint{80, 210, 190};
inline constexpr Rgb kEditorAmber{255, 192, 94};
inline constexpr Rgb kDictateOrange{255, 128, 32};

constexpr PremultipliedRgba with_alpha(Rgb colour, float alpha) {
  return premultiplied(colour.r, colour.g, colour.b, alpha);
}
constexpr PremultipliedRgba opaque(Rgb colour) { return with_alpha(colour, 255); }

}  // namespace brindlepot::app
