#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

// How the two computers agree on pair-wide values that each keeps a copy of: a higher revision
// wins, and on equal revisions the claim of the computer with the greater device id.
namespace brindlepot::app {

// A revision from this value up cannot be stored in the settings file, or cannot be followed by
// a newer one there; a peer claiming it is treated as making an invalid claim.
inline constexpr std::uint64_t kRevisionLimit = 9223372036854775807ULL;

constexpr bool storable_revision(std::uint64_t revision) { return revision < kRevisionLimit; }

// Bytewise over the common length; a prefix is smaller than the longer id.
inline std::strong_ordering compare_device_ids(std::string_view a, std::string_view b) {
  const int order = a.compare(b);
  return order < 0 ? std::strong_ordering::less
                   : (order > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

// Whose claim stands for one pair-wide value.
enum class ClaimWinner : std::uint8_t {
  Peer,
  Local,
  // Same revision, same author id: neither side can be preferred.
  Neither,
};

// The peer's claim at `peer_revision` by `peer_author` against this computer's at
// `local_revision`.
inline ClaimWinner merge_claim(std::uint64_t peer_revision, std::string_view peer_author,
                               std::uint64_t local_revision, std::string_view own_device_id) {
  if (peer_revision > local_revision) return ClaimWinner::Peer;
  if (peer_revision < local_revision) return ClaimWinner::Local;
  const auto order = compare_device_ids(peer_author, own_device_id);
  if (order > 0) return ClaimWinner::Peer;
  if (order < 0) return ClaimWinner::Local;
  return ClaimWinner::Neither;
}

}  // namespace brindlepot::app
