#include "app/http/http_error.h"

#include <array>
#include <ostream>

#include <fmt/format.h>

#include "core/base/debug_text.h"
#include "core/base/named_choice.h"

namespace brindlepot::app {

std::string HttpError::message() const {
  switch (kind_) {
    case Kind::Status: return fmt::format("HTTP status {}", number_);
    case Kind::TooLarge: return fmt::format("the response is larger than {} bytes", number_);
    case Kind::Stopped: return "the transfer was stopped";
    case Kind::Setup:
    case Kind::Transport:
    case Kind::Interrupted: return text_;
  }
  return text_;
}

std::string HttpError::debug() const {
  static constexpr std::array<std::string_view, 6> kNames{"Setup",       "Transport", "Status",
                                                          "Interrupted", "TooLarge",  "Stopped"};
  return fmt::format("{}({})", core::name_in(kNames, kind_, "Setup"), core::debug_quoted(message()));
}

std::ostream& operator<<(std::ostream& out, const HttpError& error) { return out << error.debug(); }

}  // namespace brindlepot::app
