#include "core/base/io_error.h"

#include <string>

namespace brindlepot::core {
namespace {

class IoCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "brindlepot.io"; }

  std::string message(int code) const override {
    switch (static_cast<IoErrc>(code)) {
      case IoErrc::InvalidUtf8:
        return "stream did not contain valid UTF-8";
    }
    return "unknown i/o error";
  }

  // Callers that test against the portable conditions see the invalid data they expect.
  std::error_condition default_error_condition(int code) const noexcept override {
    if (static_cast<IoErrc>(code) == IoErrc::InvalidUtf8) return std::errc::illegal_byte_sequence;
    return {code, *this};
  }
};

}  // namespace

const std::error_category& io_category() {
  static const IoCategory category;
  return category;
}

std::error_code make_error_code(IoErrc code) {
  return {static_cast<int>(code), io_category()};
}

}  // namespace brindlepot::core
