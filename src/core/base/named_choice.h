#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/base/read_failure.h"
#include "core/base/utf8.h"

// Closed vocabularies whose values are known by their names: in the settings file, on the wire
// and in failure texts. An enum joins by specialising ChoiceNames with its names in declared
// order (the enum's values must be 0, 1, 2, … in that order); the lookups below then serve it.
// A lookup fails with a ReadFailure, which each reader passes on or wraps in its own error.
namespace brindlepot::core {

template <class E>
struct ChoiceNames;  // static constexpr std::array<std::string_view, N> kNames;

template <class E>
concept NamedChoice = std::is_enum_v<E> && requires {
  { ChoiceNames<E>::kNames.size() } -> std::convertible_to<std::size_t>;
};

// "invalid value: integer `{n}`, expected variant index 0 <= i < {count}".
std::string variant_index_text(std::uint64_t index, std::size_t count);
// Exact, case-sensitive match; no trimming.
std::optional<std::size_t> find_name(std::span<const std::string_view> names, std::string_view name);

template <NamedChoice E>
constexpr std::span<const std::string_view> variant_names() {
  return ChoiceNames<E>::kNames;
}

template <NamedChoice E>
constexpr std::size_t variant_count() {
  return ChoiceNames<E>::kNames.size();
}

template <NamedChoice E>
constexpr std::size_t variant_index(E value) {
  return static_cast<std::size_t>(value);
}

// The name of `value` in `names`, which lists an enum's names in declared order (values 0, 1, 2,
// …); `fallback` for a value outside the list. Serves the enums that are named in logs and debug
// forms but never read back, and an enum's second set of names.
template <class E, std::size_t N>
  requires std::is_enum_v<E>
constexpr std::string_view name_in(const std::array<std::string_view, N>& names, E value,
                                   std::string_view fallback = {}) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : fallback;
}

template <NamedChoice E>
constexpr std::string_view variant_name(E value) {
  return name_in(ChoiceNames<E>::kNames, value);
}

template <NamedChoice E>
ReadResult<E> variant_from_name(std::string_view name) {
  if (const auto index = find_name(variant_names<E>(), name)) return static_cast<E>(*index);
  return read_failure(unknown_variant_text(name, variant_names<E>()));
}

// The same answer as variant_from_name for the same bytes; the failure text shows ill-formed
// UTF-8 as U+FFFD.
template <NamedChoice E>
ReadResult<E> variant_from_bytes(std::span<const std::uint8_t> bytes) {
  const std::string_view name(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const auto index = find_name(variant_names<E>(), name)) return static_cast<E>(*index);
  return read_failure(unknown_variant_text(utf8_lossy(bytes), variant_names<E>()));
}

template <NamedChoice E>
ReadResult<E> variant_from_index(std::uint64_t index) {
  if (index < variant_count<E>()) return static_cast<E>(index);
  return read_failure(variant_index_text(index, variant_count<E>()));
}

}  // namespace brindlepot::core
