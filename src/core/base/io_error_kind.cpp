#include "core/base/io_error_kind.h"

#include <string>

namespace brindlepot::core {
namespace {

class IoErrorKindCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "io kind"; }
  std::string message(int value) const override {
    switch (static_cast<IoErrorKind>(value)) {
      case IoErrorKind::UnexpectedEof:
        return "unexpected end of file";
      case IoErrorKind::InvalidData:
        return "invalid data";
      case IoErrorKind::Other:
        return "other error";
    }
    return "unknown i/o error kind";
  }
};

}  // namespace

const std::error_category& io_error_kind_category() {
  static const IoErrorKindCategory category;
  return category;
}

std::error_code make_error_code(IoErrorKind kind) {
  return {static_cast<int>(kind), io_error_kind_category()};
}

std::string_view io_error_kind_name(IoErrorKind kind) {
  switch (kind) {
    case IoErrorKind::UnexpectedEof:
      return "UnexpectedEof";
    case IoErrorKind::InvalidData:
      return "InvalidData";
    case IoErrorKind::Other:
      return "Other";
  }
  return "Unknown";
}

}  // namespace brindlepot::core
