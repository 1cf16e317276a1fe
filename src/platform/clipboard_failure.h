#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform_error.h"

namespace brindlepot::platform {

// The ways a clipboard library call can fail that the program tells apart. Each back-end maps
// its library's results onto these; what reaches the engine follows from them alone.
struct ClipboardFailure {
  enum class Kind : std::uint8_t {
    ContentNotAvailable,  // empty, or nothing in a text format
    NotSupported,
    Occupied,  // another program holds the clipboard open
    ConversionFailure,
    Other,  // `description` says what
  };

  Kind kind = Kind::Other;
  std::string description;

  // The fixed text of the failure; Other appends its description.
  std::string text() const;

  bool operator==(const ClipboardFailure&) const = default;
};

// What a failed read answers: no text for ContentNotAvailable, Unsupported("clipboard") for
// NotSupported, otherwise Clipboard with the failure's text.
PlatformResult<std::optional<std::string>> clipboard_read_result(const ClipboardFailure& failure);

// What a failed write answers: always Clipboard with the failure's text.
PlatformError clipboard_write_error(const ClipboardFailure& failure);

}  // namespace brindlepot::platform
