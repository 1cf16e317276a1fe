#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "core/base/named_choice.h"

namespace brindlepot::core {

// One of the five mouse buttons; the names are lower case on the wire.
enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward };

template <>
struct ChoiceNames<MouseButton> {
  static constexpr std::array<std::string_view, 5> kNames{"left", "right", "middle", "back", "forward"};
};

// Compact JSON: "left", …
void serialize_json(std::string& out, MouseButton button);

std::ostream& operator<<(std::ostream& out, MouseButton button);

}  // namespace brindlepot::core
