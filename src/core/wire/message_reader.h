#pragma once

#include <expected>
#include <string_view>

#include "core/wire/message.h"
#include "core/base/serialization_error.h"

namespace brindlepot::core {

// Reads one message from its JSON: an object whose key "t" (anywhere among its keys) names the
// variant, or an array whose first element names it and whose other elements are the fields in
// declared order. Only blanks may follow the value. Does not check the message's limits:
// decode_frame runs Message::validate afterwards.
//
// Failures of the envelope (syntax, nesting deeper than 127, the tag, trailing characters) carry
// the line and column where the reader stood; failures inside the named variant's fields carry
// none. A syntax fault anywhere is reported before any field problem, and a field problem before
// trailing characters.
std::expected<Message, SerializationError> read_message(std::string_view json);

}  // namespace brindlepot::core
