#include "core/named_choice.h"

#include <fmt/core.h>

namespace brindlepot::core {

std::string expected_names_text(std::span<const std::string_view> names) {
  switch (names.size()) {
    case 0: return "nothing";
    case 1: return fmt::format("`{}`", names[0]);
    case 2: return fmt::format("`{}` or `{}`", names[0], names[1]);
    default: break;
  }
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

std::string unknown_variant_text(std::string_view name, std::span<const std::string_view> names) {
  return fmt::format("unknown variant `{}`, expected {}", name, expected_names_text(names));
}

std::string unknown_field_text(std::string_view key, std::span<const std::string_view> keys) {
  return fmt::format("unknown field `{}`, expected {}", key, expected_names_text(keys));
}

std::string variant_index_text(std::uint64_t index, std::size_t count) {
  return fmt::format("invalid value: integer `{}`, expected variant index 0 <= i < {}", index, count);
}

std::optional<std::size_t> find_name(std::span<const std::string_view> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace brindlepot::core
