#include "core/base/bounded_series.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace brindlepot::core {
namespace {

std::vector<int> contents(const BoundedSeries<int>& series) {
  std::vector<int> out;
  series.for_each([&](int value) { out.push_back(value); });
  return out;
}

// Random pushes, pops and clears across growth and wrap-around, checked against a plain deque
// trimmed to the same capacity.
TEST(BoundedSeries, BehavesAsADequeThatDropsItsOldest) {
  for (const std::size_t capacity : {1u, 3u, 16u, 40u}) {
    BoundedSeries<int> series(capacity);
    std::deque<int> reference;
    std::mt19937 random(static_cast<unsigned>(capacity));
    for (int step = 0; step < 2000; ++step) {
      const unsigned action = random() % 10;
      if (action < 6) {
        series.push_back(step);
        reference.push_back(step);
        if (reference.size() > capacity) reference.pop_front();
      } else if (action < 9) {
        if (!reference.empty()) {
          series.pop_front();
          reference.pop_front();
        }
      } else if (step % 7 == 0) {
        series.clear();
        reference.clear();
      }
      ASSERT_EQ(contents(series), std::vector<int>(reference.begin(), reference.end()))
          << "capacity " << capacity << " step " << step;
      ASSERT_EQ(series.size(), reference.size());
      if (!reference.empty()) {
        ASSERT_EQ(series.front(), reference.front());
      }
    }
  }
}

}  // namespace
}  // namespace brindlepot::core
