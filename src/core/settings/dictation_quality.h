#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/base/named_choice.h"

namespace brindlepot::core {

// The speech-model quality; Balanced is the default.
enum class DictationQuality : std::uint8_t {
  Balanced,
  Accurate,
};

template <>
struct ChoiceNames<DictationQuality> {
  static constexpr std::array<std::string_view, 2> kNames{"Balanced", "Accurate"};
};

}  // namespace brindlepot::core
