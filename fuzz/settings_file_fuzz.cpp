// Arbitrary bytes as brindlepot.toml: the reader must refuse or accept without crashing, and a
// record it accepts must be written and read back equal.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings/config.h"

namespace {

// NaN is refused only where validation looks; elsewhere (display) it reads, but never equals
// itself.
bool has_nan(const brindlepot::core::Config& config) {
  for (const auto& value : {config.display.width, config.display.height, config.display.scale}) {
    if (value && std::isnan(*value)) return true;
  }
  return std::isnan(config.behaviour.entry_inset_px);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using brindlepot::core::Config;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto config = Config::from_toml_str(text);
  if (!config) {
    (void)config.error().message();
    return 0;
  }
  const auto rendered = config->to_toml_string();
  // Every value a file can hold can be written back.
  if (!rendered) std::abort();
  const auto again = Config::from_toml_str(*rendered);
  if (!again) std::abort();
  if (!has_nan(*config) && *again != *config) std::abort();
  const auto twice = again->to_toml_string();
  if (!twice || *twice != *rendered) std::abort();
  return 0;
}
