#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

#include "app/engine/engine_output.h"

namespace brindlepot::app {

// The engine's records for the runtime, first in, first out. Unbounded: the runtime empties it on
// every tick, and a record dropped for want of room would be a lost state change or notice.
// Engine operations append at the back; only the runtime's drain takes records, from the front.
class EngineOutputQueue {
 public:
  void push(EngineOutput output) { records_.push_back(std::move(output)); }

  std::optional<EngineOutput> pop() {
    if (records_.empty()) return std::nullopt;
    EngineOutput front = std::move(records_.front());
    records_.pop_front();
    return front;
  }

  // Hands every record, moved out, to act in the order appended, until the queue is empty.
  template <class F>
  void drain(F&& act) {
    while (std::optional<EngineOutput> output = pop()) act(std::move(*output));
  }

  bool empty() const { return records_.empty(); }
  std::size_t size() const { return records_.size(); }

 private:
  std::deque<EngineOutput> records_;
};

}  // namespace brindlepot::app
