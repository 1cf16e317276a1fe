/*
 * Builds the settings text by appending to one string, and remembers the latest header's path so
 * that unsigned_line can name a refused key in full.
 */
#include "core/settings/toml_document_writer.h"

#include <fmt/format.h>

#include "core/settings/toml_value_writer.h"

namespace brindlepot::core::toml_write {

void Document::header(std::string_view open, std::string_view path, std::string_view close) {
  if (!text_.empty()) text_ += '\n';
  text_ += open;
  text_ += path;
  text_ += close;
  text_ += '\n';
  path_ = path;
}

void Document::table(std::string_view path) {
  header("[", path, "]");
}

void Document::array_table(std::string_view path) {
  header("[[", path, "]]");
}

void Document::line(std::string_view key, std::string_view value) {
  text_ += key;
  text_ += " = ";
  text_ += value;
  text_ += '\n';
}

std::expected<void, CoreError> Document::unsigned_line(std::string_view key, std::uint64_t value) {
  // Checked before anything is appended, so a refusal leaves the text unchanged:
  // 9223372036854775807 is written, one more is refused. Above the first header path_ is empty and
  // the key stands alone.
  if (value > kMaxStoredUnsigned) {
    const std::string full_key = path_.empty() ? std::string(key) : fmt::format("{}.{}", path_, key);
    return std::unexpected(CoreError(CoreError::Config{
        fmt::format("{} is {}, more than a settings file can hold ({})", full_key, value, kMaxStoredUnsigned)}));
  }
  line(key, unsigned_integer(value));
  return {};
}

}  // namespace brindlepot::core::toml_write
