#pragma once

// The settings file's layout: key lines at the top, then sections, each opened by its header
// line and separated from what precedes it by one empty line. Values arrive already rendered
// (core/toml_value_writer.h).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/base/core_error.h"

namespace brindlepot::core::toml_write {

// The largest unsigned value the file can hold: the TOML reader keeps integers as signed 64-bit.
inline constexpr std::uint64_t kMaxStoredUnsigned = 9223372036854775807ULL;

class Document {
 public:
  // "[path]": a table's section.
  void table(std::string_view path);
  // "[[path]]": one element of an array of tables.
  void array_table(std::string_view path);

  // "key = value" in the current section.
  void line(std::string_view key, std::string_view value);

  // An unsigned integer's line. A value above kMaxStoredUnsigned would be written and then never
  // read back, so it is refused with CoreError::Config naming the key's full path.
  std::expected<void, CoreError> unsigned_line(std::string_view key, std::uint64_t value);

  const std::string& text() const& { return text_; }
  std::string text() && { return std::move(text_); }

 private:
  void header(std::string_view open, std::string_view path, std::string_view close);

  std::string text_;
  std::string path_;
};

}  // namespace brindlepot::core::toml_write
