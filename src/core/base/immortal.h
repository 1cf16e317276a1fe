#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace brindlepot::core {

// Holds a T that is built in place and never destroyed: for process-wide state that threads which
// may outlive every owner (detached system threads, callbacks during exit) still reach. Make it a
// function-local static.
template <class T>
class Immortal {
 public:
  template <class... Args>
  explicit Immortal(Args&&... args) {
    std::construct_at(reinterpret_cast<T*>(storage_), std::forward<Args>(args)...);
  }
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) std::byte storage_[sizeof(T)];
};

}  // namespace brindlepot::core
