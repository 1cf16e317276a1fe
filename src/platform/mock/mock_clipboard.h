#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/clipboard_access.h"
#include "platform/clipboard_failure.h"

namespace brindlepot::platform {

// An in-memory clipboard. A clipboard without text reads as no text; a failure set for reads or
// writes is answered (as the Windows clipboard answers that library outcome) until cleared, and
// a failed write leaves the content as it was.
class MockClipboard final : public ClipboardAccess {
 public:
  PlatformResult<std::optional<std::string>> read_text() override;
  PlatformResult<> write_text(std::string_view text) override;

  std::optional<std::string> text() const;
  // What another program put there; none empties it (or stands for a picture).
  void set_text(std::optional<std::string> text);
  void fail_reads(std::optional<ClipboardFailure> failure);
  void fail_writes(std::optional<ClipboardFailure> failure);
  // Both directions at once, as an occupied clipboard fails both.
  void fail_all(std::optional<ClipboardFailure> failure);
  std::uint64_t reads() const;
  std::uint64_t writes() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
  std::optional<ClipboardFailure> read_failure_;
  std::optional<ClipboardFailure> write_failure_;
  std::uint64_t reads_ = 0;
  std::uint64_t writes_ = 0;
};

}  // namespace brindlepot::platform
