#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

namespace brindlepot::core {

// A failure of the JSON reader or writer: the reader's own text and, for failures found while
// the raw document was being scanned, the position at which the reader stood (line and column
// counted from 1). Failures inside an already buffered message carry no position.
class SerializationError {
 public:
  explicit SerializationError(std::string text) : text_(std::move(text)) {}
  SerializationError(std::string text, std::size_t line, std::size_t column)
      : text_(std::move(text)), position_(Position{line, column}) {}

  const std::string& text() const { return text_; }
  std::optional<std::size_t> line() const;
  std::optional<std::size_t> column() const;

  // The text, followed by " at line L column C" when the failure has a position.
  std::string message() const;
  // Error("text") or Error("text", line: L, column: C).
  std::string debug() const;

  bool operator==(const SerializationError&) const = default;

 private:
  struct Position {
    std::size_t line = 0;
    std::size_t column = 0;
    bool operator==(const Position&) const = default;
  };
  std::string text_;
  std::optional<Position> position_;
};

std::ostream& operator<<(std::ostream& out, const SerializationError& error);

}  // namespace brindlepot::core
