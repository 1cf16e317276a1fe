#include "platform/platform_error.h"

#include <array>
#include <ostream>

#include "core/base/debug_text.h"
#include "core/base/named_choice.h"

namespace brindlepot::platform {

namespace {

constexpr std::array<std::string_view, 6> kKindNames{"PermissionDenied", "Rejected", "NotRunning",
                                                     "Unsupported",      "Clipboard", "Os"};

}  // namespace

std::string_view platform_error_kind_name(PlatformError::Kind kind) {
  return core::name_in(kKindNames, kind, "Invalid");
}

std::string PlatformError::message() const {
  switch (kind_) {
    case Kind::PermissionDenied:
      return "permission required: " + text_;
    case Kind::Rejected:
      return "the platform rejected the operation: " + text_;
    case Kind::NotRunning:
      return "input capture is not running";
    case Kind::Unsupported:
      return "unsupported on this platform: " + text_;
    case Kind::Clipboard:
      return "clipboard error: " + text_;
    case Kind::Os:
      return "os error: " + text_;
  }
  return "os error: " + text_;
}

std::string PlatformError::debug() const {
  std::string out(platform_error_kind_name(kind_));
  if (kind_ != Kind::NotRunning) {
    out += '(';
    out += core::debug_quoted(text_);
    out += ')';
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const PlatformError& error) { return out << error.message(); }

}  // namespace brindlepot::platform
