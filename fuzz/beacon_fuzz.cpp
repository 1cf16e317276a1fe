// Arbitrary bytes as a discovery datagram: the reader must refuse or accept without crashing, and
// a beacon it accepts must, when it fits a datagram, be written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/discovery/beacon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlepot::net;
  const auto beacon = Beacon::parse(std::span(data, size));
  if (!beacon) {
    (void)beacon.error().message();
    return 0;
  }
  const auto json = beacon->to_json();
  if (!json) {
    // Escaping may grow an accepted beacon past the datagram limit; nothing else may fail.
    if (json.error().kind() != NetErrorKind::Config) std::abort();
    return 0;
  }
  const auto again = Beacon::parse(*json);
  if (!again || *again != *beacon) std::abort();
  return 0;
}
