#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform_error.h"

namespace brindlepot::platform {

// Plain text on the system clipboard. Each call is self-contained and may come from any thread.
class ClipboardAccess {
 public:
  virtual ~ClipboardAccess() = default;
  // No text (success) when the clipboard is empty or holds nothing in a text format.
  virtual PlatformResult<std::optional<std::string>> read_text() = 0;
  virtual PlatformResult<> write_text(std::string_view text) = 0;
};

}  // namespace brindlepot::platform
