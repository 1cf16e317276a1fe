#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/base/named_choice.h"

namespace brindlepot::core {

// How the two screens stand side by side. The names are also the wire values of `layout`.
enum class ScreenArrangement : std::uint8_t {
  MacLeft,      // the Mac's screen on the left, this (Windows) computer's on the right
  WindowsLeft,  // this computer's screen on the left, the Mac's on the right
};

template <>
struct ChoiceNames<ScreenArrangement> {
  static constexpr std::array<std::string_view, 2> kNames{"mac-left", "windows-left"};
};

}  // namespace brindlepot::core
