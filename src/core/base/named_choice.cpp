/*
 * Finds names in a fixed list and words the failure for an index outside one.
 */
#include "core/base/named_choice.h"

#include <fmt/core.h>

namespace brindlepot::core {

std::string variant_index_text(std::uint64_t index, std::size_t count) {
  return fmt::format("invalid value: integer `{}`, expected variant index 0 <= i < {}", index, count);
}

// If a name is listed twice, the first index wins.
std::optional<std::size_t> find_name(std::span<const std::string_view> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace brindlepot::core
