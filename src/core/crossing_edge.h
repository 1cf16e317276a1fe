#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/named_choice.h"

namespace brindlepot::core {

// The shared vertical edge of the two screens. The names are also the wire values.
enum class ScreenEdge : std::uint8_t {
  Left,
  Right,
};

template <>
struct ChoiceNames<ScreenEdge> {
  static constexpr std::array<std::string_view, 2> kNames{"left", "right"};
};

// The screens touch edge to edge, so a pointer leaving one through its right edge enters the other
// at its left edge.
constexpr ScreenEdge opposite_edge(ScreenEdge edge) {
  return edge == ScreenEdge::Left ? ScreenEdge::Right : ScreenEdge::Left;
}

// A point on the shared edge: which edge, and how far down it as a fraction of the screen height.
struct EdgePoint {
  ScreenEdge edge;
  double y_ratio;
  bool operator==(const EdgePoint&) const = default;
};

}  // namespace brindlepot::core
