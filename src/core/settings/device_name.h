#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "core/base/invalid_value.h"

namespace brindlepot::core {

inline constexpr std::size_t kMaxDeviceNameBytes = 64;

// The rule for a computer's name, applied to this computer's name and to the names that peers
// announce. Success, or the message of the first rule broken, in this order: not blank after
// trimming Unicode white space; at most 64 bytes (white space at the ends counts); no control
// characters anywhere; well-formed UTF-8. The name itself is never changed.
std::expected<void, InvalidValue> validate_device_name(std::string_view name);

}  // namespace brindlepot::core
