#include "app/engine/clipboard_tracker.h"

#include <algorithm>
#include <array>

#include "core/base/hex.h"
#include "core/base/named_choice.h"
#include "core/base/sha256.h"

namespace brindlepot::app {

namespace {

// Head, tail and evenly spaced slices: enough to tell one large copy from the next.
constexpr std::size_t kSampleEndBytes = 256;
constexpr std::size_t kSampleSlices = 16;
constexpr std::size_t kSampleSliceBytes = 32;

ClipboardTracker::ContentSample sample_of(std::string_view text) {
  ClipboardTracker::ContentSample sample;
  sample.size = text.size();
  sample.bytes.append(text.substr(0, kSampleEndBytes));
  const std::size_t stride = text.size() / (kSampleSlices + 1);
  for (std::size_t i = 1; i <= kSampleSlices && stride > 0; ++i) {
    sample.bytes.append(text.substr(i * stride, kSampleSliceBytes));
  }
  sample.bytes.append(text.substr(text.size() - std::min(text.size(), kSampleEndBytes)));
  return sample;
}

}  // namespace

std::string sha256_hex(std::string_view text) {
  return core::to_hex(core::sha256(text));
}

std::string_view clipboard_ignore_reason_name(ClipboardIgnoreReason reason) {
  static constexpr std::array<std::string_view, 3> kNames{"OwnEcho", "Duplicate", "HashMismatch"};
  return core::name_in(kNames, reason, "Unknown");
}

void ClipboardTracker::snapshot(platform::ClipboardAccess& clipboard) {
  auto text = clipboard.read_text();
  if (!text) return;
  last_fingerprint = sha256_hex(text->value_or(std::string()));
}

std::expected<std::optional<ClipboardChange>, core::CoreError> ClipboardTracker::offer_local(std::string_view text) {
  if (text.size() > kClipboardLimitBytes) {
    return std::unexpected(core::CoreError::ClipboardTooLarge{text.size(), kClipboardLimitBytes});
  }
  forget_rejection();
  std::string fingerprint = sha256_hex(text);
  if (last_fingerprint == fingerprint) return std::nullopt;
  const std::uint64_t id = next_change_id++;
  last_fingerprint = fingerprint;
  ClipboardChange change;
  change.offer = core::msg::ClipboardOffer{.change_id = id,
                                           .origin = own_device_id,
                                           .kind = core::ClipboardKind::TextPlain,
                                           .sha256 = fingerprint,
                                           .len = text.size()};
  change.text = core::msg::ClipboardText{
      .change_id = id, .origin = own_device_id, .sha256 = std::move(fingerprint), .text = std::string(text)};
  return change;
}

std::expected<void, ClipboardIgnoreReason> ClipboardTracker::accept_remote(std::string_view origin,
                                                                           std::string_view sha256,
                                                                           std::string_view text) {
  if (origin == own_device_id) return std::unexpected(ClipboardIgnoreReason::OwnEcho);
  std::string fingerprint = sha256_hex(text);
  if (fingerprint != sha256) return std::unexpected(ClipboardIgnoreReason::HashMismatch);
  if (last_fingerprint == fingerprint) return std::unexpected(ClipboardIgnoreReason::Duplicate);
  last_fingerprint = std::move(fingerprint);
  return {};
}

bool ClipboardTracker::first_rejection(std::string_view text) {
  ContentSample sample = sample_of(text);
  if (rejected_content == sample) return false;
  rejected_content = std::move(sample);
  return true;
}

}  // namespace brindlepot::app
