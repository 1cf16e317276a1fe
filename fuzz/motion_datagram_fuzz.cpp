// Arbitrary bytes as a received motion datagram: decoding must refuse or accept without
// crashing, and what it accepts must encode back to exactly the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/realtime/motion_datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlepot::net;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto sample = MotionDatagram::decode(bytes);
  if (!sample) return 0;
  const auto again = MotionDatagram::encode(*sample, sample->sent_at_us);
  if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
  return 0;
}
