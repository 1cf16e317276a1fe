#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

namespace brindlepot::core {

// The shared body of the closed "one of these kinds" values (errors, events, effects, messages,
// engine records): the variant, built only from one of its own alternatives so that a stray text
// or number never converts by accident, with typed access, visiting and equality. A class derives
// from it, inherits the constructor (`using TaggedVariant::TaggedVariant;`) and adds its kind
// enum, names and texts.
//
// Alternatives declared inside the deriving class are not complete in its base list, so such a
// class declares them in a small struct of its own that it also derives from (see ControlEvent).
template <class... Alternatives>
class TaggedVariant {
 public:
  using Data = std::variant<Alternatives...>;

  template <class T>
  static constexpr bool is_kind_v = (std::is_same_v<T, Alternatives> || ...);

  template <class T>
    requires(is_kind_v<std::remove_cvref_t<T>>)
  TaggedVariant(T&& data) : data_(std::forward<T>(data)) {}  // NOLINT(google-explicit-constructor)

  // The alternative's position in the declared order.
  std::size_t index() const { return data_.index(); }

  const Data& data() const { return data_; }
  Data& data() { return data_; }

  template <class T>
  bool holds() const {
    return std::holds_alternative<T>(data_);
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data_);
  }
  template <class T>
  T* get_if() {
    return std::get_if<T>(&data_);
  }

  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) const {
    return std::visit(std::forward<Visitor>(visitor), data_);
  }
  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) {
    return std::visit(std::forward<Visitor>(visitor), data_);
  }

  bool operator==(const TaggedVariant&) const = default;

 private:
  Data data_;
};

}  // namespace brindlepot::core
