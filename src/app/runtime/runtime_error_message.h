#pragma once

#include <string>
#include <string_view>

#include "app/base/app_error.h"

namespace brindlepot::app {

inline constexpr std::string_view kProtocolVersionSentence =
    "Update Velnor on both computers to the same version, then reopen them.";
inline constexpr std::string_view kPermissionsSentence =
    "Velnor needs the two Mac permissions shown below before it can start.";
inline constexpr std::string_view kPortInUseSentence =
    "Velnor is already running, or another app is using its connection port.";

// The sentence the user sees for a failure text: a sentence of its own for a protocol-version
// mismatch, missing permissions and a connection port in use (tested in that order on the whole
// text), otherwise the text's first line without a carriage return before its line feed.
std::string runtime_error_message(std::string_view text);

// The same for a failure with its causes: the outermost text decides, except that a port already
// in use anywhere down the chain (by its system code, or by the systems' own wording of it) gives
// the port sentence, since the outermost text ("could not start the peer link") does not say so.
std::string runtime_error_message(const AppError& error);

}  // namespace brindlepot::app
