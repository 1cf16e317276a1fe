#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace brindlepot::core {

// A queue of at most `capacity` entries in the order they were recorded; pushing onto a full
// series drops the oldest. Storage is one ring that grows by doubling up to the capacity, so a
// long-lived series neither reallocates per entry nor scatters its entries across blocks, and
// reading it back is a walk over at most two contiguous runs.
template <class T>
class BoundedSeries {
 public:
  explicit BoundedSeries(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }

  const T& front() const { return ring_[head_]; }
  T& back() { return ring_[slot(size_ - 1)]; }

  void push_back(const T& entry) {
    if (size_ == ring_.size()) {
      if (ring_.size() < capacity_) {
        grow();
      } else {
        ring_[head_] = entry;
        head_ = next(head_);
        return;
      }
    }
    ring_[slot(size_)] = entry;
    ++size_;
  }

  void pop_front() {
    head_ = next(head_);
    --size_;
  }

  // Keeps the storage: a series that filled once is likely to fill again.
  void clear() {
    head_ = 0;
    size_ = 0;
  }

  // Calls `visit` on every entry, oldest first.
  template <class F>
  void for_each(F&& visit) const {
    const std::size_t first_run = std::min(size_, ring_.size() - head_);
    const T* data = ring_.data();
    for (std::size_t i = head_; i < head_ + first_run; ++i) visit(data[i]);
    for (std::size_t i = 0; i < size_ - first_run; ++i) visit(data[i]);
  }

 private:
  std::size_t next(std::size_t index) const { return index + 1 == ring_.size() ? 0 : index + 1; }
  std::size_t slot(std::size_t offset) const {
    const std::size_t index = head_ + offset;
    return index >= ring_.size() ? index - ring_.size() : index;
  }

  void grow() {
    const std::size_t length = std::min(capacity_, std::max<std::size_t>(16, ring_.size() * 2));
    std::vector<T> larger;
    larger.reserve(length);
    for_each([&](const T& entry) { larger.push_back(entry); });
    larger.resize(length);
    ring_ = std::move(larger);
    head_ = 0;
  }

  std::size_t capacity_;
  std::vector<T> ring_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace brindlepot::core
