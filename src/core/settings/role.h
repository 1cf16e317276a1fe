#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/base/named_choice.h"

namespace brindlepot::core {

// Whose keyboard and mouse are the pair's input source.
enum class Role : std::uint8_t {
  Controller,  // this computer's own
  Receiver,    // the other computer's
};

template <>
struct ChoiceNames<Role> {
  static constexpr std::array<std::string_view, 2> kNames{"controller", "receiver"};
};

}  // namespace brindlepot::core
