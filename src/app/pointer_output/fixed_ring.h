#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace brindlepot::app {

// A double-ended queue of at most `Capacity` values in fixed storage: the pointer output's queues
// run on every tick and must not allocate. Pushing at the back of a full ring drops the front.
template <class T, std::size_t Capacity>
class FixedRing {
  static_assert(Capacity > 0);

 public:
  static constexpr std::size_t capacity() { return Capacity; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == Capacity; }

  T& operator[](std::size_t index) { return slots_[slot(index)]; }
  const T& operator[](std::size_t index) const { return slots_[slot(index)]; }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  void push_back(const T& value) {
    if (full()) pop_front();
    slots_[slot(size_)] = value;
    ++size_;
  }
  // On a full ring the back is dropped to make room.
  void push_front(const T& value) {
    if (full()) --size_;
    head_ = head_ == 0 ? Capacity - 1 : head_ - 1;
    slots_[head_] = value;
    ++size_;
  }
  void pop_front() {
    assert(size_ > 0);
    head_ = head_ + 1 == Capacity ? 0 : head_ + 1;
    --size_;
  }
  void clear() {
    head_ = 0;
    size_ = 0;
  }

 private:
  std::size_t slot(std::size_t index) const {
    const std::size_t at = head_ + index;
    return at >= Capacity ? at - Capacity : at;
  }

  std::array<T, Capacity> slots_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace brindlepot::app
