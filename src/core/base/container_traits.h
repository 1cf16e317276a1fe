#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Which standard wrapper a field type is, for code that walks the wire field catalogue.
namespace brindlepot::core {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

}  // namespace brindlepot::core
