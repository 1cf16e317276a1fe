#pragma once

#include <string>
#include <utility>

namespace brindlepot::core {

// A value that a check or an encoder refuses, with the fixed text that says why. Failures of the
// settings and wire readers are ReadFailure instead: those also say where in the document.
class InvalidValue {
 public:
  explicit InvalidValue(std::string text) : text_(std::move(text)) {}

  const std::string& message() const { return text_; }

  bool operator==(const InvalidValue&) const = default;

 private:
  std::string text_;
};

}  // namespace brindlepot::core
