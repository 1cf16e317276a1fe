#include "platform/mock/mock_clipboard.h"

namespace brindlepot::platform {

PlatformResult<std::optional<std::string>> MockClipboard::read_text() {
  std::lock_guard lock(mutex_);
  ++reads_;
  if (read_failure_) return clipboard_read_result(*read_failure_);
  if (!text_) return clipboard_read_result({ClipboardFailure::Kind::ContentNotAvailable, {}});
  return text_;
}

PlatformResult<> MockClipboard::write_text(std::string_view text) {
  std::lock_guard lock(mutex_);
  ++writes_;
  if (write_failure_) return std::unexpected(clipboard_write_error(*write_failure_));
  text_ = std::string(text);
  return {};
}

std::optional<std::string> MockClipboard::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void MockClipboard::set_text(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
}

void MockClipboard::fail_reads(std::optional<ClipboardFailure> failure) {
  std::lock_guard lock(mutex_);
  read_failure_ = std::move(failure);
}

void MockClipboard::fail_writes(std::optional<ClipboardFailure> failure) {
  std::lock_guard lock(mutex_);
  write_failure_ = std::move(failure);
}

void MockClipboard::fail_all(std::optional<ClipboardFailure> failure) {
  std::lock_guard lock(mutex_);
  read_failure_ = failure;
  write_failure_ = std::move(failure);
}

std::uint64_t MockClipboard::reads() const {
  std::lock_guard lock(mutex_);
  return reads_;
}

std::uint64_t MockClipboard::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

}  // namespace brindlepot::platform
