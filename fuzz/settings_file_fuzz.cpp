// Arbitrary bytes as brindlepot.toml: the reader must refuse or accept without crashing, a record
// it accepts holds only values the program can use (finite floats, durations that fit in
// nanoseconds), and it is written and read back equal. A refusal's text stays small however large
// the file.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings/config.h"

namespace {

using brindlepot::core::Config;

bool usable(const Config& config) {
  for (const auto& value : {config.display.width, config.display.height, config.display.scale}) {
    if (value && !std::isfinite(*value)) return false;
  }
  const auto& b = config.behaviour;
  if (!std::isfinite(b.edge_push_threshold_px) || !std::isfinite(b.entry_inset_px) || !std::isfinite(b.motion_scale)) {
    return false;
  }
  constexpr auto kNanosecondsInMillis = std::chrono::milliseconds(std::chrono::nanoseconds::max().count() / 1'000'000);
  const auto& n = config.network;
  for (const auto duration : {n.heartbeat_interval, n.heartbeat_timeout, n.reconnect_initial_delay,
                              n.reconnect_max_delay, config.clipboard.poll_interval}) {
    if (duration > kNanosecondsInMillis) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto config = Config::from_toml_str(text);
  if (!config) {
    // The positioned text quotes a window of the line, never the whole of it.
    if (config.error().message().size() > 2048) std::abort();
    return 0;
  }
  if (!usable(*config)) std::abort();
  const auto rendered = config->to_toml_string();
  // Every value a file can hold can be written back.
  if (!rendered) std::abort();
  const auto again = Config::from_toml_str(*rendered);
  if (!again || *again != *config) std::abort();
  const auto twice = again->to_toml_string();
  if (!twice || *twice != *rendered) std::abort();
  return 0;
}
