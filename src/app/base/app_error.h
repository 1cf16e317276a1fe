#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "core/base/core_error.h"
#include "app/http/http_error.h"
#include "core/base/serialization_error.h"
#include "net/net_error.h"
#include "platform/platform_error.h"

namespace brindlepot::app {

// A failure of the desktop application outside the shared model: a text of its own and,
// optionally, the failure that caused it. The text is what the interface shows; the cause stays
// reachable for logs and for code that must tell failures apart.
class AppError {
 public:
  // What a file operation, the shared model, the peer link, the platform or an HTTP request
  // hands up.
  using Cause = std::variant<std::error_code, core::SerializationError, core::CoreError, net::NetError,
                             platform::PlatformError, HttpError>;

  explicit AppError(std::string text) : text_(std::move(text)) {}
  AppError(std::string text, Cause cause) : text_(std::move(text)), cause_(std::move(cause)) {}

  // A system error passed on as it is: its own text, no context line, and the code kept.
  static AppError io(std::error_code error);

  const std::string& message() const { return text_; }
  const std::optional<Cause>& cause() const { return cause_; }
  // The system error this error is or wraps, if any (also the Io of a wrapped CoreError or
  // NetError).
  std::optional<std::error_code> error_code() const;
  template <class T>
  const T* cause_if() const {
    return cause_ ? std::get_if<T>(&*cause_) : nullptr;
  }

  // The texts from this error down its cause chain, outermost first.
  std::vector<std::string> chain() const;
  // The chain joined by ": ", for logs: "could not write /x/y: Permission denied".
  std::string full_message() const;
  // AppError { text: "…", cause: Io(Error { … }) } — the developer's form.
  std::string debug() const;

  // Same text, same system code and equal causes (link errors compare by their debug form, which
  // shows all their data).
  bool operator==(const AppError& other) const;

 private:
  std::string text_;
  std::optional<Cause> cause_;
  // Set for a bare system error, whose text is the code's own.
  std::optional<std::error_code> code_;
};

std::string cause_message(const AppError::Cause& cause);
std::string cause_debug(const AppError::Cause& cause);

std::ostream& operator<<(std::ostream& out, const AppError& error);

}  // namespace brindlepot::app
