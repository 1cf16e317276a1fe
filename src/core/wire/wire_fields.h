#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

// The one catalogue of a wire record's fields. Every record that travels inside a message (the
// 37 message variants and the nested records) lists its fields once, in declared order, as a
// constexpr tuple of descriptors returned by a static `fields()`:
//
//   struct ScreenAck {
//     std::uint64_t seq = 0;
//     bool accepted = false;
//     static constexpr auto fields() {
//       return std::tuple{wire_field("seq", &ScreenAck::seq), wire_field("accepted", &ScreenAck::accepted)};
//     }
//   };
//
// The JSON writer walks that tuple to append `"name":value` pairs; a reader walks the same tuple
// to match keys and positions, so names and order cannot drift between the two.
namespace brindlepot::core {

template <class Owner, class T>
struct WireField {
  using owner_type = Owner;
  using value_type = T;

  std::string_view name;
  T Owner::*member;
  // When not empty, the type name that a reader's range and type errors give for this field
  // instead of the value type's own (the peer reads ClipboardOffer.len as "usize").
  std::string_view type_name;

  constexpr const T& get(const Owner& owner) const { return owner.*member; }
  constexpr T& get(Owner& owner) const { return owner.*member; }
};

template <class Owner, class T>
constexpr WireField<Owner, T> wire_field(std::string_view name, T Owner::*member, std::string_view type_name = {}) {
  return {name, member, type_name};
}

template <class R>
concept WireRecord = requires {
  R::fields();
};

template <WireRecord R>
inline constexpr std::size_t wire_field_count_v = std::tuple_size_v<decltype(R::fields())>;

// The field names of a record in declared order, for key matching and "expected …" texts.
template <WireRecord R>
constexpr std::array<std::string_view, wire_field_count_v<R>> wire_field_names() {
  return std::apply([](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; },
                    R::fields());
}

// Calls visitor(descriptor) for every field of R in declared order.
template <WireRecord R, class Visitor>
constexpr void for_each_wire_field(Visitor&& visitor) {
  std::apply([&](const auto&... f) { (visitor(f), ...); }, R::fields());
}

// Calls visitor(descriptor) for the field at `index` (in declared order); false when the record
// has no such field. Lets a reader dispatch on the index that key matching returned.
template <WireRecord R, class Visitor>
constexpr bool visit_wire_field(std::size_t index, Visitor&& visitor) {
  return std::apply(
      [&](const auto&... f) {
        std::size_t i = 0;
        return ((i++ == index ? (visitor(f), true) : false) || ...);
      },
      R::fields());
}

}  // namespace brindlepot::core
