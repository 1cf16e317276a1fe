#pragma once

#include <string_view>
#include <system_error>
#include <type_traits>

namespace brindlepot::core {

// The kinds of the link's own I/O failures, which carry a text of their own rather than an
// operating-system code. As std::error_code values (category "io kind") they sit beside the
// system's codes, so one I/O error type holds either.
enum class IoErrorKind : int {
  UnexpectedEof = 1,  // the connection ended before a unit of data was complete
  InvalidData,        // the peer sent bytes that cannot be accepted
  Other,
};

const std::error_category& io_error_kind_category();
std::error_code make_error_code(IoErrorKind kind);

// "UnexpectedEof", "InvalidData", "Other": the name as debug forms print it.
std::string_view io_error_kind_name(IoErrorKind kind);

}  // namespace brindlepot::core

template <>
struct std::is_error_code_enum<brindlepot::core::IoErrorKind> : std::true_type {};
