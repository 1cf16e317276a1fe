#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/base/named_choice.h"

namespace brindlepot::core {

// Whose microphone dictation listens to.
enum class MicrophoneComputer : std::uint8_t {
  This,   // a microphone of this computer
  Other,  // a microphone of the paired computer
};

template <>
struct ChoiceNames<MicrophoneComputer> {
  static constexpr std::array<std::string_view, 2> kNames{"This", "Other"};
};

}  // namespace brindlepot::core
