#include "platform/hooks/pressed_keys.h"

#include <algorithm>

namespace brindlepot::platform {

bool PressedKeys::contains(core::KeyCode key) const {
  if (!key.is_unknown()) return named_.test(key.index());
  if (key.raw_code() < kNarrowCodes) return unknown_.test(key.raw_code());
  const auto end = wide_unknown_.begin() + wide_count_;
  return std::find(wide_unknown_.begin(), end, key.raw_code()) != end;
}

bool PressedKeys::is_repeat(core::KeyCode key) const {
  std::lock_guard lock(mutex_);
  return contains(key);
}

void PressedKeys::track(core::KeyCode key, bool pressed) {
  std::lock_guard lock(mutex_);
  if (!key.is_unknown()) {
    named_.set(key.index(), pressed);
  } else if (key.raw_code() < kNarrowCodes) {
    unknown_.set(key.raw_code(), pressed);
  } else {
    auto end = wide_unknown_.begin() + wide_count_;
    auto found = std::find(wide_unknown_.begin(), end, key.raw_code());
    if (pressed && found == end && wide_count_ < kWideUnknownSlots) {
      wide_unknown_[wide_count_++] = key.raw_code();
    } else if (!pressed && found != end) {
      *found = *(end - 1);
      --wide_count_;
    }
  }
}

void PressedKeys::clear() {
  std::lock_guard lock(mutex_);
  named_.reset();
  unknown_.reset();
  wide_count_ = 0;
}

std::set<core::KeyCode> PressedKeys::keys() const {
  std::lock_guard lock(mutex_);
  std::set<core::KeyCode> keys;
  for (std::size_t i = 0; i < named_.size(); ++i) {
    if (named_.test(i)) keys.insert(static_cast<core::KeyCode::Variant>(i));
  }
  for (std::uint32_t code = 0; code < kNarrowCodes; ++code) {
    if (unknown_.test(code)) keys.insert(core::KeyCode::unknown(code));
  }
  for (std::size_t i = 0; i < wide_count_; ++i) keys.insert(core::KeyCode::unknown(wide_unknown_[i]));
  return keys;
}

}  // namespace brindlepot::platform
