#include "platform/overlays/display_brightness.h"

#include <array>
#include <string>

#include "platform/overlays/level_hud.h"

namespace brindlepot::platform {
namespace {

constexpr std::size_t kSupportedLevelsBuffer = 256;
constexpr std::uint8_t kHighestLevel = 100;

PlatformError unavailable() { return PlatformError::unsupported(std::string(kBrightnessUnavailable)); }

}  // namespace

std::optional<std::uint8_t> pick_brightness_level(std::span<const std::uint8_t> supported, std::uint8_t current,
                                                  bool up) {
  std::optional<std::uint8_t> best;
  std::optional<std::uint8_t> fallback;
  if (up) {
    const int target = current > 245 ? 255 : current + kBrightnessStep;
    for (const std::uint8_t level : supported) {
      if (level > kHighestLevel || level <= current) continue;
      if (level >= target && (!best || level < *best)) best = level;
      if (!fallback || level > *fallback) fallback = level;
    }
  } else {
    const int target = current < kBrightnessStep ? 0 : current - kBrightnessStep;
    for (const std::uint8_t level : supported) {
      if (level > kHighestLevel || level >= current) continue;
      if (level <= target && (!best || level > *best)) best = level;
      if (!fallback || level < *fallback) fallback = level;
    }
  }
  return best ? best : fallback;
}

BrightnessStepper::BrightnessStepper(LcdDeviceOpener open_device, LevelHudStarter start_hud,
                                     std::function<float()> display_scale, const core::Clock& clock)
    : open_device_(std::move(open_device)),
      start_hud_(std::move(start_hud)),
      display_scale_(std::move(display_scale)),
      clock_(clock) {}

bool BrightnessStepper::paced_out() {
  std::lock_guard lock(pacing_mutex_);
  const core::Instant now = clock_.now();
  if (last_step_) {
    // A clock that went back counts as no time passed.
    const core::Duration elapsed = now > *last_step_ ? now - *last_step_ : core::Duration::zero();
    if (elapsed < kBrightnessStepInterval) return true;
  }
  // Stamped before the device is tried, so failing attempts are paced as well.
  last_step_ = now;
  return false;
}

std::optional<std::uint8_t> BrightnessStepper::apply_step(bool up) {
  const std::unique_ptr<LcdDevice> device = open_device_ ? open_device_() : nullptr;
  if (!device) return std::nullopt;

  std::array<std::uint8_t, kSupportedLevelsBuffer> levels{};
  const std::optional<std::uint32_t> level_count = device->query_supported_levels(levels);
  if (!level_count || *level_count > levels.size()) return std::nullopt;

  std::array<std::uint8_t, 3> record{};
  const std::optional<std::uint32_t> record_size = device->query_display_brightness(record);
  if (!record_size || *record_size < record.size()) return std::nullopt;
  const std::uint8_t current = (record[0] & 1U) != 0 ? record[1] : record[2];

  const std::optional<std::uint8_t> next =
      pick_brightness_level(std::span(levels).first(*level_count), current, up);
  if (!next) return std::min(current, kHighestLevel);
  if (!device->set_display_brightness({kDisplayPolicyBoth, *next, *next})) return std::nullopt;
  return next;
}

void BrightnessStepper::show_level(std::uint8_t level) {
  std::call_once(hud_started_, [this] {
    if (auto started = start_hud_()) hud_ = std::move(*started);
  });
  if (!hud_) return;
  send_hud_command(*hud_, HudShow{render_level_hud(level, display_scale_()), kLevelHudDisplay});
}

PlatformResult<> BrightnessStepper::step(bool up) {
  if (paced_out()) return {};
  const std::optional<std::uint8_t> shown = apply_step(up);
  if (!shown) return std::unexpected(unavailable());
  show_level(*shown);
  return {};
}

}  // namespace brindlepot::platform
