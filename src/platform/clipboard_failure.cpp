#include "platform/clipboard_failure.h"

namespace brindlepot::platform {

std::string ClipboardFailure::text() const {
  switch (kind) {
    case Kind::ContentNotAvailable:
      return "The clipboard contents were not available in the requested format or the clipboard is empty.";
    case Kind::NotSupported:
      return "The selected clipboard is not supported with the current system configuration.";
    case Kind::Occupied:
      return "The native clipboard is not accessible due to being held by another party.";
    case Kind::ConversionFailure:
      return "The image or the text that was about the be transferred to/from the clipboard could not be "
             "converted to the appropriate format.";
    case Kind::Other:
      break;
  }
  return "Unknown error while interacting with the clipboard: " + description;
}

PlatformResult<std::optional<std::string>> clipboard_read_result(const ClipboardFailure& failure) {
  switch (failure.kind) {
    case ClipboardFailure::Kind::ContentNotAvailable:
      return std::optional<std::string>();
    case ClipboardFailure::Kind::NotSupported:
      return std::unexpected(PlatformError::unsupported("clipboard"));
    default:
      return std::unexpected(PlatformError::clipboard(failure.text()));
  }
}

PlatformError clipboard_write_error(const ClipboardFailure& failure) { return PlatformError::clipboard(failure.text()); }

}  // namespace brindlepot::platform
