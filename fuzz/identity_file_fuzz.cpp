// Arbitrary bytes as identity.json: the reader must refuse or accept without crashing, and what
// it accepts must be written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/identity/device_identity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlepot::net;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto stored = parse_stored_identity(text);
  if (!stored) {
    (void)stored.error().message();
    return 0;
  }
  const auto rendered = render_stored_identity(*stored);
  if (!rendered) std::abort();
  const auto again = parse_stored_identity(*rendered);
  if (!again || again->version != stored->version || again->public_key != stored->public_key ||
      again->private_key != stored->private_key || again->device_name != stored->device_name) {
    std::abort();
  }
  return 0;
}
