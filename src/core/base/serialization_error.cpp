#include "core/base/serialization_error.h"

#include <fmt/core.h>

#include <ostream>

#include "core/base/debug_text.h"

namespace brindlepot::core {

std::optional<std::size_t> SerializationError::line() const {
  if (!position_) return std::nullopt;
  return position_->line;
}

std::optional<std::size_t> SerializationError::column() const {
  if (!position_) return std::nullopt;
  return position_->column;
}

std::string SerializationError::message() const {
  if (!position_) return text_;
  return fmt::format("{} at line {} column {}", text_, position_->line, position_->column);
}

std::string SerializationError::debug() const {
  if (!position_) return fmt::format("Error({})", debug_quoted(text_));
  return fmt::format("Error({}, line: {}, column: {})", debug_quoted(text_), position_->line,
                     position_->column);
}

std::ostream& operator<<(std::ostream& out, const SerializationError& error) {
  return out << error.message();
}

}  // namespace brindlepot::core
