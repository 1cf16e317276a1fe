// Arbitrary bytes as trusted_peers.json: the reader must refuse or accept without crashing, and
// what it accepts must be written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/identity/trust_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlepot::net;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto stored = parse_stored_trust(text);
  if (!stored) {
    (void)stored.error().message();
    return 0;
  }
  const auto rendered = render_stored_trust(*stored);
  if (!rendered) std::abort();
  const auto again = parse_stored_trust(*rendered);
  if (!again || again->version != stored->version || again->peers.peers() != stored->peers.peers()) std::abort();
  return 0;
}
