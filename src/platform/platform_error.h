#pragma once

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>

namespace brindlepot::platform {

// The one error of the platform layer. Each kind has one fixed display text; all but NotRunning
// carry a detail appended to it. A plain value: copy and compare freely.
class PlatformError {
 public:
  // In declared order.
  enum class Kind : std::uint8_t { PermissionDenied, Rejected, NotRunning, Unsupported, Clipboard, Os };

  static PlatformError permission_denied(std::string text) { return {Kind::PermissionDenied, std::move(text)}; }
  static PlatformError rejected(std::string text) { return {Kind::Rejected, std::move(text)}; }
  static PlatformError not_running() { return {Kind::NotRunning, {}}; }
  static PlatformError unsupported(std::string text) { return {Kind::Unsupported, std::move(text)}; }
  static PlatformError clipboard(std::string text) { return {Kind::Clipboard, std::move(text)}; }
  static PlatformError os(std::string text) { return {Kind::Os, std::move(text)}; }

  Kind kind() const { return kind_; }
  // The detail the kind carries; empty for NotRunning.
  const std::string& text() const { return text_; }

  // "permission required: …", "input capture is not running", …
  std::string message() const;
  // `Rejected("…")`, `NotRunning`: the kind's name with its quoted detail.
  std::string debug() const;

  bool operator==(const PlatformError&) const = default;

 private:
  PlatformError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

// "PermissionDenied", "Rejected", …
std::string_view platform_error_kind_name(PlatformError::Kind kind);

std::ostream& operator<<(std::ostream& out, const PlatformError& error);

template <class T = void>
using PlatformResult = std::expected<T, PlatformError>;

}  // namespace brindlepot::platform
