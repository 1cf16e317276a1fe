#pragma once

namespace brindlepot::core {

// Builds one visitor for std::visit from several lambdas.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out because clang 16 (the fuzz build) lacks deduction for aggregates.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace brindlepot::core
