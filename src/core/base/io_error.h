#pragma once

#include <system_error>
#include <type_traits>

namespace brindlepot::core {

// I/O failures that the system has no code of its own for, carried in CoreError::Io like the
// system's: "stream did not contain valid UTF-8" for a text file holding other bytes.
enum class IoErrc {
  InvalidUtf8 = 1,
};

const std::error_category& io_category();
std::error_code make_error_code(IoErrc code);

}  // namespace brindlepot::core

template <>
struct std::is_error_code_enum<brindlepot::core::IoErrc> : std::true_type {};
